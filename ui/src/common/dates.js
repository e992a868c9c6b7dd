// Dates as the page shows and stores them. The page writes German dates
// itself instead of leaving it to the web view, which follows the process
// locale; what is stored stays ISO ("YYYY-MM-DD", local "YYYY-MM-DDTHH:MM",
// UTC instants ending in "Z").

function pad2(n) {
  return String(n).padStart(2, '0');
}

// The user's calendar day, not the UTC one: east of Greenwich the UTC date
// lags behind the local one for some hours after midnight.
export function localDateString(now = new Date()) {
  return `${now.getFullYear()}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

// The local date and minute, as prints store their time ("YYYY-MM-DDTHH:MM").
export function localDateTimeString(now = new Date()) {
  return `${localDateString(now)}T${pad2(now.getHours())}:${pad2(now.getMinutes())}`;
}

const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})/;
const ISO_TIME = /T(\d{2}):(\d{2})/;

// "2026-12-15" or "2026-12-15T14:30" → "15.12.2026"; text that is no ISO date
// is shown as it is.
export function germanDate(iso) {
  const match = ISO_DATE.exec(iso ?? '');
  if (!match) return iso ?? '';
  return `${match[3]}.${match[2]}.${match[1]}`;
}

// "2026-12-15T14:30" → "15.12.2026, 14:30".
export function germanDateTime(isoLocal) {
  const time = ISO_TIME.exec(isoLocal ?? '');
  const date = germanDate(isoLocal);
  return time ? `${date}, ${time[1]}:${time[2]}` : date;
}

// "2025-03-07T14:15:02" → "07.03.2025, 14:15:02": for times a minute does
// not tell apart, as backups made one after another.
export function germanDateTimeSeconds(isoLocal) {
  const seconds = /T\d{2}:\d{2}:(\d{2})/.exec(isoLocal ?? '');
  const shown = germanDateTime(isoLocal);
  return seconds ? `${shown}:${seconds[1]}` : shown;
}

// A UTC instant ("2026-12-15T13:30:00Z") as the local date and time.
export function germanLocalTime(utcInstant) {
  const at = new Date(utcInstant);
  if (Number.isNaN(at.getTime())) return utcInstant ?? '';
  return germanDateTime(localDateTimeString(at));
}

// "14:30" (also "9:05") → "14:30"; null when the text is no time of day.
export function parseTimeOfDay(text) {
  const match = /^\s*(\d{1,2}):(\d{2})\s*$/.exec(text ?? '');
  if (!match) return null;
  const [hours, minutes] = [Number(match[1]), Number(match[2])];
  if (hours > 23 || minutes > 59) return null;
  return `${pad2(hours)}:${pad2(minutes)}`;
}

// "15.12.2026" (also "1.2.2026") → "2026-12-15"; null when the text is no
// existing calendar day.
export function parseGermanDate(text) {
  const match = /^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})\s*$/.exec(text ?? '');
  if (!match) return null;
  const [day, month, year] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const probe = new Date(year, month - 1, day);
  if (probe.getFullYear() !== year || probe.getMonth() !== month - 1 || probe.getDate() !== day) return null;
  return `${year}-${pad2(month)}-${pad2(day)}`;
}

// What a date field shows while it is typed in: the digits as TT.MM.JJJJ with
// the points put in by the field. A typed point closes a day or month of one
// digit ("1.2.2026"); every other character is dropped. No point is added at
// the end of a part on its own, so deleting one back to "15.12" stays there.
export function maskGermanDate(text) {
  const parts = ['', '', ''];
  const lengths = [2, 2, 4];
  let part = 0;
  for (const character of String(text ?? '')) {
    if (character >= '0' && character <= '9') {
      if (parts[part].length === lengths[part]) {
        if (part === 2) break;
        part += 1;
      }
      parts[part] += character;
    } else if (character === '.' && part < 2 && parts[part] !== '') {
      part += 1;
    }
  }
  return parts.slice(0, part + 1).join('.');
}

// The position in a masked text just after its n-th digit: where the caret
// goes back to after the field rewrote what was typed.
export function positionAfterDigits(masked, digits) {
  if (digits <= 0) return 0;
  let seen = 0;
  for (let i = 0; i < masked.length; i += 1) {
    if (masked[i] >= '0' && masked[i] <= '9') {
      seen += 1;
      if (seen === digits) return i + 1;
    }
  }
  return masked.length;
}

export const GERMAN_MONTHS = [
  'Januar', 'Februar', 'März', 'April', 'Mai', 'Juni',
  'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember',
];

export const GERMAN_WEEKDAYS = ['Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa', 'So'];

// The days of one month as weeks from Monday to Sunday, each day an ISO date;
// null stands for the places before the first and after the last day.
// month counts from 0 (January) as Date does.
export function monthWeeks(year, month) {
  const first = new Date(year, month, 1);
  const leading = (first.getDay() + 6) % 7;
  const days = new Date(year, month + 1, 0).getDate();
  const cells = Array(leading).fill(null);
  for (let day = 1; day <= days; day += 1) cells.push(localDateString(new Date(year, month, day)));
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}
