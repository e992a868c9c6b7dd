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
