import { render, screen } from '@testing-library/preact';
import { expect, it, vi } from 'vitest';
import Dashboard from './Dashboard.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';

const entry = (n) => ({
  key: `k${n}`,
  manufacturer: 'Bambu Lab',
  material: `PLA ${n}`,
  color_name_en: 'Red',
  color_name_de: 'Rot',
  color: '#ff0000',
  stock: 0,
  min: n,
  to_buy: n,
  last_price: null,
});

it.each([
  ['nothing to buy', [], '0', ['Alles auf Lager']],
  ['two filaments, both named', [entry(1), entry(2)], '2', ['1 × Bambu Lab PLA 1 Red / Rot (Bestand 0, Minimum 1)', '2 × Bambu Lab PLA 2 Red / Rot (Bestand 0, Minimum 2)']],
  ['five filaments: the first three and how many more', [1, 2, 3, 4, 5].map(entry), '5',
    ['1 × Bambu Lab PLA 1 Red / Rot (Bestand 0, Minimum 1)', '2 × Bambu Lab PLA 2 Red / Rot (Bestand 0, Minimum 2)',
      '3 × Bambu Lab PLA 3 Red / Rot (Bestand 0, Minimum 3)', '… und 2 weitere']],
])('the card "Nachkaufen" with %s', async (_name, list, count, lines) => {
  installFakeBridge({
    get_inventory_summary: () => ({ spools: 0, nearly_empty: 0, change_token: '0-0' }),
    get_restock_list: () => list,
    get_prints: () => [],
    get_usage_stats: () => [],
    get_printers: () => [],
  });
  const onNavigate = vi.fn();
  render(<Dashboard onNavigate={onNavigate} spoolsVersion={0} />);
  const card = await screen.findByRole('button', { name: `Nachkaufen: ${list.length}` });
  expect(card.querySelector('.big-number').textContent).toBe(count);
  for (const line of lines) expect(card).toHaveTextContent(line);
  card.click();
  expect(onNavigate).toHaveBeenCalledWith('material');
});
