// Asks again and again while a view is shown: the first time at once, then
// each time `intervalMs` after the last answer (a slow answer never piles up
// requests). While the window is hidden it does not ask; it asks at once when
// the window shows again. Stops when the view goes. `load` handles its own
// failures: the view says what went wrong.
import { useEffect, useRef } from 'preact/hooks';

export function usePolling(load, intervalMs) {
  const loadRef = useRef(load);
  loadRef.current = load;
  useEffect(() => {
    let stopped = false;
    let timer = null;
    let running = false;
    const hidden = () => globalThis.document?.visibilityState === 'hidden';
    const tick = async () => {
      timer = null;
      if (stopped || running || hidden()) return;
      running = true;
      try {
        await loadRef.current();
      } finally {
        running = false;
        if (!stopped && !hidden()) timer = setTimeout(tick, intervalMs);
      }
    };
    const onVisibility = () => {
      if (!hidden() && timer === null) tick();
    };
    document.addEventListener('visibilitychange', onVisibility);
    tick();
    return () => {
      stopped = true;
      if (timer !== null) clearTimeout(timer);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [intervalMs]);
}
