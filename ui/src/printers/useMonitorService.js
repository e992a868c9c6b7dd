// The monitor's systemd user unit as the printers page shows it: asked once,
// switched from the page's toggle or from a printer's note.
import { useEffect, useState } from 'preact/hooks';
import { getMonitorService, setMonitorService } from '../api/printers.js';
import { errorText, quotedErrorText } from '../common/errorText.js';

export function useMonitorService() {
  // null until the first answer.
  const [service, setService] = useState(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let current = true;
    getMonitorService()
      .then((answer) => current && setService(answer))
      // Where the unit cannot be asked (no user session of systemd), the switch says why and stays off.
      .catch((error) => {
        console.error('Fehler beim Laden des Hintergrunddienstes:', error);
        if (current) setService({ installed: false, enabled: false, active: false, error: errorText(error) });
      });
    return () => {
      current = false;
    };
  }, []);

  const toggle = async (enabled) => {
    setBusy(true);
    try {
      setService(await setMonitorService(enabled));
    } catch (error) {
      console.error('Fehler beim Schalten des Hintergrunddienstes:', error);
      window.alert('Fehler beim Schalten des Hintergrunddienstes: ' + quotedErrorText(error));
    } finally {
      setBusy(false);
    }
  };

  return { service, busy, toggle };
}
