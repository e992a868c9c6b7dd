import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/preact';
import { afterEach } from 'vitest';
import { resetTransport } from './src/bridge.js';

afterEach(() => {
  cleanup();
  resetTransport();
});
