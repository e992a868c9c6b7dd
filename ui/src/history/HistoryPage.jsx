// The journal, newest first: one sentence per event, filterable by spool and
// kind. Events come a page at a time (before_id) as the list is scrolled, and
// only the rows in view are drawn, so a journal of any length opens at once.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { exportJournal, getJournal } from '../api/journal.js';
import { getPrinters } from '../api/printers.js';
import { getChangeToken, getSpools } from '../api/spools.js';
import { germanDateTime, germanLocalTime } from '../common/dates.js';
import ExportControl from '../common/ExportControl.jsx';
import { quotedErrorText } from '../common/errorText.js';
import { EVENT_KINDS, eventSentence } from '../common/journalSentences.js';
import { gramsText } from '../common/numbers.js';
import SpoolChooser from '../common/SpoolChooser.jsx';
import { SpoolSwatch } from '../common/colorSwatch.jsx';
import { NO_SLOTS, spoolSlots } from '../common/spoolSlots.js';
import { spoolIdentity, spoolPlace } from '../common/spoolText.js';
import { usePolling } from '../common/usePolling.js';
import { OVERSCAN_ROWS, rowOffsets, useRowWindow } from '../common/windowedRows.js';
import '../common/pages.css';
import './HistoryPage.css';

export const JOURNAL_PAGE_SIZE = 100;

// How often the shown journal looks whether anything was committed since it
// was loaded: the events of a print a printer recorded then appear without a click.
export const JOURNAL_REFRESH_MS = 2500;

// Every journal row has this height (px): the stylesheet takes it through a
// custom property, the windowed body places rows by it.
export const JOURNAL_ROW_HEIGHT = 41;
const rowHeightStyle = { '--journal-row-height': `${JOURNAL_ROW_HEIGHT}px` };
const rowHeight = () => JOURNAL_ROW_HEIGHT;

function journalFilter({ spoolId, kind }, beforeId) {
  const filter = { limit: JOURNAL_PAGE_SIZE };
  if (spoolId !== null) filter.spool_id = spoolId;
  if (kind !== '') filter.kinds = [kind];
  if (beforeId !== null) filter.before_id = beforeId;
  return filter;
}

// The spool cell: the event's label, and where the spool is still kept its
// swatch, place and the printer slot it is loaded in, so that look-alike
// spools can be told apart.
function JournalSpool({ event, spool, slot }) {
  const place = spool ? spoolPlace(spool) : '';
  return (
    <td class="journal-spool" title={spool ? `${event.spool_label} · ${spoolIdentity(spool, slot)}` : event.spool_label}>
      {spool && <SpoolSwatch spool={spool} />}
      <span class="journal-spool-label">{event.spool_label}</span>
      {place && <span class="journal-spool-place">{place}</span>}
      {spool && slot && <span class="journal-spool-slot">{slot}</span>}
    </td>
  );
}

// The printer that recorded the event's print, after the sentence.
function JournalPrinter({ event }) {
  if (event.printer_name == null) return null;
  return (
    <span class="journal-printer" title="Vom Drucker erfasst">
      {event.printer_name}
    </span>
  );
}

// A print entered afterwards shows when it ran; when it was entered is in
// the tooltip.
function journalWhen(event) {
  const entered = germanLocalTime(event.at);
  if (!event.printed_at) return { shown: entered, title: undefined };
  return { shown: germanDateTime(event.printed_at), title: `Eingetragen: ${entered}` };
}

function JournalWhen({ event }) {
  const { shown, title } = journalWhen(event);
  return (
    <td class="journal-when" title={title}>
      {shown}
    </td>
  );
}

function JournalRow({ event, spool, slot }) {
  const sentence = eventSentence(event);
  return (
    <tr class="journal-row">
      <JournalWhen event={event} />
      <JournalSpool event={event} spool={spool} slot={slot} />
      <td class="journal-sentence" title={sentence}>
        {sentence}
        <JournalPrinter event={event} />
      </td>
      <td class={event.weight_after < 0 ? 'number-cell negative' : 'number-cell'}>{gramsText(event.weight_after)}</td>
    </tr>
  );
}

function SpacerRow({ height }) {
  if (height <= 0) return null;
  return (
    <tr class="spacer-row" aria-hidden="true" style={{ height: `${height}px` }}>
      <td colSpan={4} />
    </tr>
  );
}

export default function HistoryPage() {
  const [spools, setSpools] = useState([]);
  const [slots, setSlots] = useState(NO_SLOTS);
  const [filter, setFilter] = useState({ spoolId: null, kind: '' });
  const [events, setEvents] = useState([]);
  const [more, setMore] = useState(false);
  const [loaded, setLoaded] = useState(false);
  // A new filter starts a new generation; pages of an older one are dropped.
  const generation = useRef(0);
  const loadingMore = useRef(false);
  // The change token the first page was loaded at; null while it loads.
  const loadedAt = useRef(null);

  const reportLoadError = (error) => {
    console.error('Fehler beim Laden des Protokolls:', error);
    window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
  };

  useEffect(() => {
    getSpools()
      .then(setSpools)
      .catch((error) => console.error('Fehler beim Laden der Spulen:', error));
    getPrinters()
      .then((printers) => setSlots(spoolSlots(printers)))
      .catch((error) => console.error('Fehler beim Laden der Drucker:', error));
  }, []);

  useEffect(() => {
    const mine = ++generation.current;
    setLoaded(false);
    loadedAt.current = null;
    // The token is read before the page: a change in between makes the next look load again.
    let token = null;
    getChangeToken()
      .then((read) => {
        token = read;
        return getJournal(journalFilter(filter, null));
      })
      .then((page) => {
        if (mine !== generation.current) return;
        loadedAt.current = token;
        setEvents(page);
        setMore(page.length === JOURNAL_PAGE_SIZE);
        setLoaded(true);
        globalThis.requestAnimationFrame?.(() => setTimeout(() => performance.mark?.('journal-shown'), 0));
      })
      .catch((error) => {
        if (mine === generation.current) reportLoadError(error);
      });
  }, [filter]);

  const loadMore = async () => {
    if (loadingMore.current || !more || events.length === 0) return;
    loadingMore.current = true;
    const mine = generation.current;
    try {
      const page = await getJournal(journalFilter(filter, events[events.length - 1].id));
      if (mine !== generation.current) return;
      setEvents((current) => [...current, ...page]);
      setMore(page.length === JOURNAL_PAGE_SIZE);
    } catch (error) {
      reportLoadError(error);
      setMore(false);
    } finally {
      loadingMore.current = false;
    }
  };

  usePolling(async () => {
    if (loadedAt.current === null) return;
    const mine = generation.current;
    try {
      const token = await getChangeToken();
      if (token === loadedAt.current) return;
      const page = await getJournal(journalFilter(filter, null));
      if (mine !== generation.current) return;
      loadedAt.current = token;
      showNewerEvents(page);
    } catch (error) {
      console.error('Fehler beim Laden des Protokolls:', error);
    }
  }, JOURNAL_REFRESH_MS);

  // The newest page asked again: its events newer than those shown go on top.
  // Where all of it is new, more came than a page holds: the list starts anew.
  const showNewerEvents = (page) => {
    const newest = events[0]?.id ?? 0;
    const newer = page.filter((event) => event.id > newest);
    if (newer.length === 0) return;
    if (newer.length === page.length) {
      setEvents(page);
      setMore(page.length === JOURNAL_PAGE_SIZE);
    } else {
      setEvents((current) => [...newer, ...current]);
    }
  };

  const offsets = useMemo(() => rowOffsets(events, rowHeight), [events]);
  const bodyRef = useRef(null);
  const drawn = useRowWindow(bodyRef, offsets);

  // The next page is fetched while the last rows come into view.
  useEffect(() => {
    if (more && drawn.end > 0 && drawn.end >= events.length - OVERSCAN_ROWS) loadMore();
  }, [drawn.end, events, more]);

  const sortedSpools = useMemo(() => [...spools].sort((a, b) => a.id - b.id), [spools]);
  const spoolsById = useMemo(() => new Map(spools.map((spool) => [spool.id, spool])), [spools]);

  return (
    <section class="usage-page history-page">
      <div class="usage-page-header">
        <h1>Protokoll</h1>
        <div class="journal-filter">
          <SpoolChooser
            id="journal-spool"
            label="Spule"
            spools={sortedSpools}
            slots={slots}
            spoolId={filter.spoolId}
            placeholder="Alle Spulen"
            onChoose={(spoolId) => setFilter((current) => ({ ...current, spoolId }))}
          />
          <select
            aria-label="Art"
            class="field-input"
            value={filter.kind}
            onChange={(event) => {
              const kind = event.currentTarget.value;
              setFilter((current) => ({ ...current, kind }));
            }}
          >
            <option value="">Alle Arten</option>
            {EVENT_KINDS.map(({ kind, label }) => (
              <option key={kind} value={kind}>
                {label}
              </option>
            ))}
          </select>
        </div>
        <ExportControl exportTo={exportJournal} />
      </div>
      {loaded && events.length === 0 ? (
        <p class="empty-note">Keine Ereignisse.</p>
      ) : (
        <table class="usage-table journal-table" style={rowHeightStyle}>
          <colgroup>
            <col class="journal-col-when" />
            <col class="journal-col-spool" />
            <col />
            <col class="journal-col-after" />
          </colgroup>
          <thead>
            <tr>
              <th>Zeit</th>
              <th>Spule</th>
              <th>Ereignis</th>
              <th class="number-cell">Rest danach</th>
            </tr>
          </thead>
          <tbody ref={bodyRef}>
            <SpacerRow key="space-above" height={drawn.topSpace} />
            {events.slice(drawn.start, drawn.end).map((event) => (
              <JournalRow key={event.id} event={event} spool={spoolsById.get(event.spool_id)} slot={slots.get(event.spool_id)} />
            ))}
            <SpacerRow key="space-below" height={drawn.bottomSpace} />
          </tbody>
        </table>
      )}
      {more && (
        <button type="button" class="btn load-more" onClick={loadMore}>
          Ältere Ereignisse laden
        </button>
      )}
    </section>
  );
}
