// "Lagerort" with the places already used, shown on a click, on typing or on
// the down arrow: typing narrows them, a click, or the arrow keys and Enter,
// completes the field. Any other text is kept as
// typed, so a new place is simply written.
import { useMemo, useRef, useState } from 'preact/hooks';
import { useListPlace } from '../common/listPlace.js';

const SHOWN_PLACES = 8;

// The used places that contain what is typed (case aside), except the typed
// text itself; all of them for an empty field.
export function placeSuggestions(places, typed) {
  const wanted = typed.trim().toLowerCase();
  return places
    .filter((place) => place !== typed.trim() && place.toLowerCase().includes(wanted))
    .slice(0, SHOWN_PLACES);
}

export default function PlaceField({ id, value, places, onChange, ...inputProps }) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const fieldRef = useRef(null);
  const matches = useMemo(() => (open ? placeSuggestions(places, value) : []), [open, places, value]);
  const shown = open && matches.length > 0;
  const listPlace = useListPlace(shown, fieldRef);
  const listId = `${id}-places`;

  const choose = (place) => {
    onChange(place);
    setOpen(false);
    setActive(-1);
  };
  const onKeyDown = (event) => {
    if (!shown) {
      if (event.key === 'ArrowDown') setOpen(true);
      return;
    }
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setActive((index) => Math.min(index + 1, matches.length - 1));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setActive((index) => Math.max(index - 1, 0));
    } else if (event.key === 'Enter' && active >= 0) {
      event.preventDefault();
      choose(matches[active]);
    } else if (event.key === 'Escape') {
      // Closes the list only, not the editor around it.
      event.stopPropagation();
      setOpen(false);
    }
  };

  return (
    <div class="place-field" ref={fieldRef}>
      <input
        id={id}
        type="text"
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={shown ? 'true' : 'false'}
        aria-controls={listId}
        {...inputProps}
        value={value}
        // Opened by a click, typing or the arrow key, not by focus alone: a
        // redraw on focus would put back the text of a field just emptied
        // by script (WebDriver's clear sends no input event).
        onClick={() => setOpen(true)}
        onBlur={() => setOpen(false)}
        onInput={(event) => {
          onChange(event.currentTarget.value);
          setActive(-1);
          setOpen(true);
        }}
        onKeyDown={onKeyDown}
      />
      {shown && (
        <ul id={listId} class="place-list placed-list" role="listbox" aria-label="Benutzte Lagerorte" style={listPlace}>
          {matches.map((place, index) => (
            <li
              key={place}
              role="option"
              aria-selected={index === active ? 'true' : 'false'}
              class={index === active ? 'place-option active' : 'place-option'}
              // mousedown, not click: the field's blur would close the list first
              onMouseDown={(event) => {
                event.preventDefault();
                choose(place);
              }}
            >
              {place}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
