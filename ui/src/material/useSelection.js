// The spools chosen for the label sheet. A long inventory keeps each chosen
// spool as its row showed it (the page holds no list), and "alle auswählen"
// asks the backend which spools the filter shows.
import { useRef, useState } from 'preact/hooks';
import { getSpoolRows } from '../api/spools.js';
import { quotedErrorText } from '../common/errorText.js';

// filterKey: what the filter holds, as one text (its words and its place).
export function useSelection({ spools, filtered, windowed, held, windowView, filterKey }) {
  const [selected, setSelected] = useState(() => new Set());
  // The chosen spools of a long inventory, by id, as their rows showed them;
  // and the spools "alle auswählen" took: {filterKey, ids}.
  const chosenById = useRef(new Map());
  const [allTaken, setAllTaken] = useState(null);

  const heldSpool = (id) => held?.rows.find((row) => row.kind === 'spool' && row.spool.id === id)?.spool;
  const select = (id, on) => {
    if (windowed && on && heldSpool(id)) chosenById.current.set(id, heldSpool(id));
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  };
  // "alle auswählen" takes the spools the filter shows, or lets them go when
  // all are chosen.
  const allShownSelected = windowed
    ? allTaken !== null &&
      allTaken.filterKey === filterKey &&
      allTaken.ids.length > 0 &&
      allTaken.ids.length === held?.shown &&
      allTaken.ids.every((id) => selected.has(id))
    : filtered.length > 0 && filtered.every((spool) => selected.has(spool.id));
  const chooseAll = (shownSpools) =>
    setSelected((current) => {
      const next = new Set(current);
      for (const spool of shownSpools) {
        if (allShownSelected) next.delete(spool.id);
        else next.add(spool.id);
      }
      return next;
    });
  const selectAllShown = async () => {
    if (!windowed) {
      chooseAll(filtered);
      return;
    }
    if (allShownSelected) {
      chooseAll(allTaken.ids.map((id) => ({ id })));
      return;
    }
    try {
      const answer = await getSpoolRows({ ...windowView, grouped: false, expanded: [], offset: 0, limit: held?.shown ?? 0 });
      const shownSpools = answer.rows.map((row) => row.spool);
      for (const spool of shownSpools) chosenById.current.set(spool.id, spool);
      chooseAll(shownSpools);
      setAllTaken({ filterKey, ids: shownSpools.map((spool) => spool.id) });
    } catch (error) {
      console.error('Fehler beim Laden der Spulen:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    }
  };
  const chosenSpools = windowed
    ? [...selected].map((id) => chosenById.current.get(id)).filter((spool) => spool !== undefined)
    : spools.filter((spool) => selected.has(spool.id));

  return { selected, select, allShownSelected, selectAllShown, chosenSpools };
}
