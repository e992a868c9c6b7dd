// A date field that reads and writes German dates (TT.MM.JJJJ) whatever the
// system locale, with a calendar drawn by the page itself. The value it takes
// and reports is ISO ("2026-12-15", or "" for none); the web view's own date
// input would show the process locale's form instead.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import {
  GERMAN_MONTHS,
  GERMAN_WEEKDAYS,
  germanDate,
  localDateString,
  maskGermanDate,
  monthWeeks,
  parseGermanDate,
  positionAfterDigits,
} from './dates.js';
import './DateField.css';

const INVALID_HINT = 'Bitte ein Datum als TT.MM.JJJJ eingeben.';

const countDigits = (text) => (text.match(/\d/g) ?? []).length;

// The month a calendar opens on: that of the value, else the current one.
function monthOf(iso) {
  const match = /^(\d{4})-(\d{2})-\d{2}$/.exec(iso ?? '');
  const at = match ? new Date(Number(match[1]), Number(match[2]) - 1, 1) : new Date();
  return { year: at.getFullYear(), month: at.getMonth() };
}

function Calendar({ value, onChoose, onClose }) {
  const [shown, setShown] = useState(() => monthOf(value));
  const today = localDateString();
  const ref = useRef(null);
  const step = (by) =>
    setShown(({ year, month }) => {
      const at = new Date(year, month + by, 1);
      return { year: at.getFullYear(), month: at.getMonth() };
    });

  useLayoutEffect(() => {
    const calendar = ref.current;
    calendar?.scrollIntoView?.({ block: 'nearest' });
    (calendar?.querySelector('[aria-pressed="true"]') ?? calendar?.querySelector('.calendar-today'))?.focus();
  }, []);

  return (
    <>
      <div class="calendar-backdrop" data-testid="calendar-backdrop" onClick={onClose} />
      <div class="calendar" role="group" aria-label="Kalender" ref={ref}>
        <div class="calendar-header">
          <button type="button" class="calendar-step" aria-label="Voriger Monat" onClick={() => step(-1)}>
            ‹
          </button>
          <span class="calendar-month" aria-live="polite">{`${GERMAN_MONTHS[shown.month]} ${shown.year}`}</span>
          <button type="button" class="calendar-step" aria-label="Nächster Monat" onClick={() => step(1)}>
            ›
          </button>
        </div>
        <table class="calendar-days">
          <thead>
            <tr>
              {GERMAN_WEEKDAYS.map((day) => (
                <th key={day} scope="col">
                  {day}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {monthWeeks(shown.year, shown.month).map((week) => (
              <tr key={week.find(Boolean)}>
                {week.map((iso, i) => (
                  <td key={iso ?? `empty-${i}`}>
                    {iso && (
                      <button
                        type="button"
                        class={iso === today ? 'calendar-day calendar-today' : 'calendar-day'}
                        aria-label={germanDate(iso)}
                        aria-pressed={iso === value ? 'true' : 'false'}
                        onClick={() => onChoose(iso)}
                      >
                        {Number(iso.slice(8))}
                      </button>
                    )}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </>
  );
}

// value: ISO date or ""; onChange gets an ISO date, or "" once the field is
// emptied. Text that is no date yet stays in the field, marks it invalid (a
// form does not submit then) and changes nothing. The calendar's open state
// may be held by the host (calendarOpen, onCalendarOpenChange), which then
// can close it first on Escape.
export default function DateField({ id, value, onChange, calendarOpen, onCalendarOpenChange, ...inputProps }) {
  const [text, setText] = useState(germanDate(value));
  const [ownOpen, setOwnOpen] = useState(false);
  const open = calendarOpen ?? ownOpen;
  const setOpen = onCalendarOpenChange ?? setOwnOpen;
  const inputRef = useRef(null);
  const toggleRef = useRef(null);

  // A value set from outside (a cleared form) replaces the text unless the
  // text already means it.
  useEffect(() => {
    setText((current) => (parseGermanDate(current) === (value || null) ? current : germanDate(value)));
  }, [value]);

  const valid = text === '' || parseGermanDate(text) !== null;
  useEffect(() => {
    inputRef.current?.setCustomValidity(valid ? '' : INVALID_HINT);
  }, [valid]);

  const onInput = (event) => {
    const field = event.currentTarget;
    const typed = field.value;
    const typedCaret = field.selectionStart ?? typed.length;
    const masked = maskGermanDate(typed);
    field.value = masked;
    // Typing at the end stays at the end; an edit inside keeps its place
    // among the digits, and after a point it typed.
    let caret = masked.length;
    if (typedCaret < typed.length) {
      caret = positionAfterDigits(masked, countDigits(typed.slice(0, typedCaret)));
      if (typed[typedCaret - 1] === '.' && masked[caret] === '.') caret += 1;
    }
    field.setSelectionRange?.(caret, caret);
    setText(masked);
    if (masked === '') onChange('');
    else {
      const iso = parseGermanDate(masked);
      if (iso) onChange(iso);
    }
  };

  const closeCalendar = () => {
    setOpen(false);
    toggleRef.current?.focus();
  };

  return (
    <div class="date-field">
      <input
        ref={inputRef}
        id={id}
        type="text"
        inputMode="numeric"
        placeholder="TT.MM.JJJJ"
        maxLength={10}
        value={text}
        onInput={onInput}
        onBlur={() => {
          const iso = parseGermanDate(text);
          if (iso) setText(germanDate(iso));
        }}
        {...inputProps}
      />
      <button
        ref={toggleRef}
        type="button"
        class="date-field-toggle"
        aria-label="Kalender öffnen"
        aria-expanded={open ? 'true' : 'false'}
        onClick={() => setOpen(!open)}
      >
        📅
      </button>
      {open && (
        <Calendar
          value={parseGermanDate(text) ?? value}
          onChoose={(iso) => {
            setText(germanDate(iso));
            onChange(iso);
            closeCalendar();
          }}
          onClose={closeCalendar}
        />
      )}
    </div>
  );
}
