// The material page's data: the list of a short inventory (or none: a long one
// is asked for a window at a time, and `version` counts the changes that make
// its window stale), the minimum stocks and the restock list. One question per
// show (getInventory): the list kept from the last look stands while the
// backend's change token says nothing changed.
import { useState } from 'preact/hooks';
import { getMinStocks, getRestockList } from '../api/restock.js';
import { getInventory } from '../api/spools.js';
import { quotedErrorText } from '../common/errorText.js';
import { WINDOWED_ABOVE } from './spoolWindow.js';

export function useInventory() {
  const [spools, setSpools] = useState([]);
  const [windowed, setWindowed] = useState(false);
  const [version, setVersion] = useState(0);
  const [minimums, setMinimums] = useState(() => new Map());
  const [restock, setRestock] = useState([]);

  // The minimums and the list follow every change of a stock or a minimum;
  // a failure leaves what was shown.
  const loadRestock = async () => {
    try {
      const [stored, list] = await Promise.all([getMinStocks(), getRestockList()]);
      if (Array.isArray(stored)) setMinimums(new Map(stored.map((entry) => [entry.key, entry.min])));
      if (Array.isArray(list)) setRestock(list);
    } catch (error) {
      console.error('Fehler beim Laden des Mindestbestands:', error);
    }
  };

  // Resolves to the loaded list, or null after reporting a failure or when
  // the inventory is long (the window is asked for again instead); the
  // minimums and the restock list are loaded with it either way.
  const loadSpools = async () => {
    let loaded = null;
    try {
      const { spools: list } = await getInventory(WINDOWED_ABOVE);
      if (list === null) {
        setWindowed(true);
        setSpools([]);
        setVersion((count) => count + 1);
      } else if (Array.isArray(list)) {
        setWindowed(false);
        setSpools(list);
        loaded = list;
      }
    } catch (error) {
      console.error('Fehler beim Laden der Spulen:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    }
    await loadRestock();
    return loaded;
  };

  // A stored spool in place of the shown one; a long inventory asks for its
  // window again instead (the new value may move the row).
  const replaceSpool = (saved) => {
    if (windowed) setVersion((count) => count + 1);
    else setSpools((list) => list.map((spool) => (spool.id === saved.id ? saved : spool)));
  };

  return { spools, windowed, version, minimums, restock, loadSpools, loadRestock, replaceSpool };
}
