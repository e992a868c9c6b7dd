// The monitor's systemd user unit as a page shows it: asked once, switched
// from the toggle or, on "Drucker", from a printer's note. Another PC's
// inventory has its monitor on that PC: not asked then.
import { useEffect, useState } from 'preact/hooks';
import { getMonitorService, setMonitorService } from '../api/printers.js';
import { errorText, quotedErrorText } from '../common/errorText.js';
import { useOtherInventory } from '../common/otherInventory.js';

export function useMonitorService() {
  // null until the first answer.
  const [service, setService] = useState(null);
  const [busy, setBusy] = useState(false);
  const { connection } = useOtherInventory();

  useEffect(() => {
    if (connection) return undefined;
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

  return { service, busy, toggle, connection };
}
