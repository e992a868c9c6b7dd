import { screen, waitFor } from '@testing-library/preact';
import { render } from 'preact';
import { afterEach, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge.js';

// main.jsx renders outside the testing library, whose cleanup therefore never
// unmounts it: an effect still queued (the page's keys, the file drop) would
// otherwise run after the test, when jsdom and its window are gone.
afterEach(() => {
  const app = document.getElementById('app');
  if (app) render(null, app);
});

it('starts the page: the frame in #app and the input policy on fields', async () => {
  const bridge = installFakeBridge({
    get_inventory_summary: () => ({ spools: 0, nearly_empty: 0, change_token: '0-0' }),
    get_prints: () => [],
    get_usage_stats: () => [],
    get_restock_list: () => [],
    get_printers: () => [],
  });
  document.body.innerHTML = '<div id="app"></div>';
  await import('./main.jsx');

  const app = document.getElementById('app');
  expect(app.querySelector('nav')).toHaveTextContent('Trolvin');
  expect(await screen.findByText('Davon 0 fast leer')).toBeInTheDocument();
  // The count above is drawn before any effect has run; wait for the effects
  // (the dashboard's load, the page's keys) so none runs after the test.
  await waitFor(() => expect(bridge.invoked('get_inventory_summary')).toHaveLength(1));

  const late = document.createElement('textarea');
  app.appendChild(late);
  await waitFor(() => expect(late).toHaveAttribute('spellcheck', 'false'));
});
