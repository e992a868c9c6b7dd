import { screen, waitFor } from '@testing-library/preact';
import { expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge.js';

it('starts the page: the frame in #app and the input policy on fields', async () => {
  installFakeBridge({ get_spools: () => [], get_prints: () => [], get_usage_stats: () => [] });
  document.body.innerHTML = '<div id="app"></div>';
  await import('./main.jsx');

  const app = document.getElementById('app');
  expect(app.querySelector('nav')).toHaveTextContent('Trolvin');
  expect(await screen.findByText('Davon 0 fast leer')).toBeInTheDocument();

  const late = document.createElement('textarea');
  app.appendChild(late);
  await waitFor(() => expect(late).toHaveAttribute('spellcheck', 'false'));
});
