// Picks a spool (the print form's rows, the journal's filter): typing
// searches label, maker, material, colour and place; each match shows its
// colour, place, the printer slot it is loaded in and its remaining weight. The list is placed by the window, not by
// the dialog around it, so that a scrolling dialog does not cut it off. Typing over a chosen spool lets go of it (onChoose(null)).
import { useMemo, useRef, useState } from 'preact/hooks';
import { useListPlace } from './listPlace.js';
import { SpoolSwatch } from './colorSwatch.jsx';
import { NO_SLOTS } from './spoolSlots.js';
import { gramsText } from './numbers.js';
import { spoolDescription, spoolMatches, spoolPlace, spoolTitle } from './spoolText.js';
import './SpoolChooser.css';

// A long inventory shows the first matches; typing more narrows them.
const SHOWN_MATCHES = 50;

function Remaining({ grams }) {
  return <span class={grams < 0 ? 'remaining negative' : 'remaining'}>Rest {gramsText(grams)}</span>;
}

// slots: where spools are loaded (spoolSlots.js), by spool id.
export default function SpoolChooser({ id, label, spools, spoolId, onChoose, placeholder = 'Spule suchen …', invalidProps = {}, slots = NO_SLOTS }) {
  const chosen = spools.find((spool) => spool.id === spoolId) ?? null;
  const [query, setQuery] = useState(null);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const text = query ?? (chosen ? spoolTitle(chosen) : '');
  const matches = useMemo(
    () => (open ? spools.filter((spool) => spoolMatches(spool, query ?? '')).slice(0, SHOWN_MATCHES) : []),
    [open, spools, query],
  );
  const listId = `${id}-list`;
  const fieldRef = useRef(null);
  const listPlace = useListPlace(open, fieldRef);

  const choose = (spool) => {
    onChoose(spool.id);
    setQuery(null);
    setOpen(false);
  };
  const onKeyDown = (event) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setOpen(true);
      setActive((index) => Math.min(index + 1, Math.max(matches.length - 1, 0)));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((index) => Math.max(index - 1, 0));
    } else if (event.key === 'Enter' && open) {
      event.preventDefault();
      if (matches[active]) choose(matches[active]);
    } else if (event.key === 'Escape' && open) {
      // Closes the list only, not the dialog around it.
      event.stopPropagation();
      setOpen(false);
      setQuery(null);
    }
  };

  return (
    <div class="spool-chooser">
      <div class="spool-chooser-field" ref={fieldRef}>
        {chosen && query === null ? <SpoolSwatch spool={chosen} /> : <span class="spool-chooser-search" aria-hidden="true">🔍</span>}
        <input
          id={id}
          type="text"
          class="field-input"
          role="combobox"
          aria-label={label}
          aria-expanded={open ? 'true' : 'false'}
          aria-controls={listId}
          placeholder={placeholder}
          value={text}
          onFocus={() => setOpen(true)}
          onBlur={() => {
            setOpen(false);
            setQuery(null);
          }}
          onInput={(event) => {
            setQuery(event.currentTarget.value);
            setActive(0);
            setOpen(true);
            if (spoolId !== null) onChoose(null);
          }}
          onKeyDown={onKeyDown}
          {...invalidProps}
        />
      </div>
      {chosen && query === null && (
        <span class="form-hint">
          {[spoolDescription(chosen), spoolPlace(chosen), slots.get(chosen.id)].filter(Boolean).join(' · ')} ·{' '}
          <Remaining grams={chosen.weight_remaining} />
        </span>
      )}
      {open && (
        <ul id={listId} class="spool-chooser-list placed-list" role="listbox" aria-label={`${label}: Treffer`} style={listPlace}>
          {matches.length === 0 && <li class="spool-chooser-empty">Keine passende Spule</li>}
          {matches.map((spool, index) => (
            <li
              key={spool.id}
              role="option"
              aria-selected={index === active ? 'true' : 'false'}
              class={index === active ? 'spool-option active' : 'spool-option'}
              // mousedown, not click: the field's blur would close the list first
              onMouseDown={(event) => {
                event.preventDefault();
                choose(spool);
              }}
              onMouseEnter={() => setActive(index)}
            >
              <SpoolSwatch spool={spool} />
              <span class="spool-option-text">
                <strong>{spoolTitle(spool)}</strong>
                <span class="spool-option-description">{spoolDescription(spool)}</span>
                {spoolPlace(spool) && <span class="spool-option-place">{spoolPlace(spool)}</span>}
                {slots.has(spool.id) && <span class="spool-option-slot">{slots.get(spool.id)}</span>}
              </span>
              <Remaining grams={spool.weight_remaining} />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
