// The small view another device sees when it opens the served page: the list
// of spools with the filter at "/", one spool's card at "/s/ID" (what a label's
// QR code opens), with the weigh-in, the correction and "empty" at hand, and
// once printers exist the slot it is loaded in and "In Drucker laden".
import { useEffect, useMemo, useState } from 'preact/hooks';
import { getPrinters } from '../api/printers.js';
import { getSpool, getSpools, setRemaining } from '../api/spools.js';
import { errorText } from '../common/errorText.js';
import { SpoolSwatch } from '../common/colorSwatch.jsx';
import { gramsText } from '../common/numbers.js';
import { spoolSlots } from '../common/spoolSlots.js';
import { spoolDescription, spoolTitle } from '../common/spoolText.js';
import { CorrectRemainingDialog, WeighDialog } from '../editor/RemainingDialogs.jsx';
import { filterSpools, scannedSpoolId, searchTexts } from '../material/spoolFilter.js';
import LoadIntoPrinterDialog from './LoadIntoPrinterDialog.jsx';
import { phoneRoute, spoolPath } from './phoneRoute.js';
import './phone.css';

export function fillPercent(spool) {
  if (typeof spool.weight_total !== 'number' || spool.weight_total <= 0) return null;
  const share = (spool.weight_remaining ?? 0) / spool.weight_total;
  return Math.round(Math.min(Math.max(share, 0), 1) * 100);
}

function FillLevel({ spool }) {
  const percent = fillPercent(spool);
  return (
    <div class="phone-fill" data-testid="fill-level">
      <div class="phone-fill-bar" role="meter" aria-valuemin="0" aria-valuemax="100" aria-valuenow={percent ?? 0}
        aria-label="Füllstand">
        <div class="phone-fill-done" style={{ width: `${percent ?? 0}%` }} />
      </div>
      <span>
        {gramsText(spool.weight_remaining)}
        {percent !== null && ` · ${percent} %`}
      </span>
    </div>
  );
}

function SpoolCard({ id, go }) {
  const [spool, setSpool] = useState(null);
  const [printers, setPrinters] = useState([]);
  const [failure, setFailure] = useState(null);
  const [dialog, setDialog] = useState(null);
  const load = () => {
    // Without its printers the card still serves the weigh-in.
    getPrinters().then(setPrinters, (error) => console.error('Fehler beim Laden der Drucker:', error));
    return getSpool(id).then(
      (loaded) => {
        setSpool(loaded);
        setFailure(null);
      },
      (error) => setFailure(errorText(error)),
    );
  };
  useEffect(() => {
    load();
  }, [id]);

  const empty = async () => {
    try {
      await setRemaining(id, 0);
      await load();
    } catch (error) {
      setFailure(errorText(error));
    }
  };

  if (failure && !spool) return <p class="phone-error" role="alert">{failure}</p>;
  if (!spool) return <p class="phone-loading">Lädt …</p>;
  const done = () => {
    setDialog(null);
    load();
  };
  return (
    <article class="phone-card" aria-label={spoolTitle(spool)}>
      <header class="phone-card-head">
        <SpoolSwatch spool={spool} />
        <div>
          <h1>{spoolTitle(spool)}</h1>
          <p>{spoolDescription(spool)}</p>
        </div>
      </header>
      {failure && <p class="phone-error" role="alert">{failure}</p>}
      <dl class="phone-facts">
        <dt>Ort</dt>
        <dd data-testid="place">{spool.location || '—'}</dd>
        {printers.length > 0 && (
          <>
            <dt>Drucker</dt>
            <dd data-testid="slot">{spoolSlots(printers).get(spool.id) ?? '—'}</dd>
          </>
        )}
      </dl>
      <FillLevel spool={spool} />
      <div class="phone-actions">
        <button type="button" class="btn btn-primary" onClick={() => setDialog('weigh')}>
          Wiegen
        </button>
        <button type="button" class="btn" onClick={() => setDialog('correct')}>
          Rest korrigieren
        </button>
        <button type="button" class="btn" onClick={empty} disabled={spool.weight_remaining === 0}>
          Leer – aussortieren
        </button>
        {printers.length > 0 && (
          <button type="button" class="btn" onClick={() => setDialog('load')}>
            In Drucker laden
          </button>
        )}
      </div>
      <button type="button" class="btn phone-back" onClick={() => go('/')}>
        Alle Spulen
      </button>
      {dialog === 'weigh' && <WeighDialog spool={spool} onDone={done} onClose={() => setDialog(null)} />}
      {dialog === 'correct' && <CorrectRemainingDialog spool={spool} onDone={done} onClose={() => setDialog(null)} />}
      {dialog === 'load' && <LoadIntoPrinterDialog spool={spool} printers={printers} onDone={done} onClose={() => setDialog(null)} />}
    </article>
  );
}

function SpoolList({ go }) {
  const [spools, setSpools] = useState(null);
  const [failure, setFailure] = useState(null);
  const [query, setQuery] = useState('');
  useEffect(() => {
    getSpools().then(setSpools, (error) => setFailure(errorText(error)));
  }, []);
  const texts = useMemo(() => searchTexts(spools ?? []), [spools]);
  const shown = spools ? filterSpools(spools, texts, query) : [];
  const scanned = scannedSpoolId(query);
  useEffect(() => {
    if (scanned !== null) go(spoolPath(scanned));
  }, [scanned]);

  return (
    <section class="phone-list">
      <input
        type="search"
        class="phone-filter"
        aria-label="Filter"
        placeholder="Filter"
        value={query}
        onInput={(event) => setQuery(event.currentTarget.value)}
      />
      {failure && <p class="phone-error" role="alert">{failure}</p>}
      <ul>
        {shown.map((spool) => (
          <li key={spool.id}>
            <a
              href={spoolPath(spool.id)}
              onClick={(event) => {
                event.preventDefault();
                go(spoolPath(spool.id));
              }}
            >
              <SpoolSwatch spool={spool} />
              <span class="phone-list-title">{spoolTitle(spool)}</span>
              <span class="phone-list-place">{spool.location}</span>
            </a>
          </li>
        ))}
      </ul>
    </section>
  );
}

export default function PhoneApp() {
  const [path, setPath] = useState(globalThis.location.pathname);
  useEffect(() => {
    const back = () => setPath(globalThis.location.pathname);
    globalThis.addEventListener('popstate', back);
    return () => globalThis.removeEventListener('popstate', back);
  }, []);
  const go = (next) => {
    globalThis.history.pushState(null, '', next);
    setPath(next);
  };
  const route = phoneRoute(path);
  return <main class="phone">{route.spoolId !== null ? <SpoolCard id={route.spoolId} go={go} /> : <SpoolList go={go} />}</main>;
}
