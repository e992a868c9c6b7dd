import { act, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { usePolling } from './usePolling.js';

function Poller({ load }) {
  usePolling(load, 1000);
  return null;
}

function setVisibility(state) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

afterEach(() => {
  setVisibility('visible');
  vi.useRealTimers();
});

describe('asking again while a view is shown', () => {
  it('asks nothing while the window is hidden and asks at once when it shows again', async () => {
    vi.useFakeTimers();
    const load = vi.fn(async () => {});
    render(<Poller load={load} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(load).toHaveBeenCalledTimes(1);

    setVisibility('hidden');
    await act(() => vi.advanceTimersByTimeAsync(5000));
    // The look already planned when the window hid finds it hidden and asks nothing.
    expect(load).toHaveBeenCalledTimes(1);

    setVisibility('visible');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(load).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(load).toHaveBeenCalledTimes(3);
  });
});
