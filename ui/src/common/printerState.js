// How a printer's live state reads on the printers page and the dashboard.
import { durationText } from './numbers.js';

// The link's own sentence when it gave one; else what the link state means.
const LINK_TEXTS = {
  connected: 'Verbunden',
  connecting: 'Verbindung wird aufgebaut …',
  error: 'Verbindungsfehler',
  off: 'Nicht verbunden',
};

export function linkText(state) {
  if (state?.message) return state.message;
  return LINK_TEXTS[state?.link] ?? LINK_TEXTS.off;
}

// The link state as a class suffix for its dot; an unknown one counts as off.
export function linkKind(state) {
  return Object.hasOwn(LINK_TEXTS, state?.link ?? '') ? state.link : 'off';
}

// A job's progress in whole percent, 0 to 100; null when the printer gave none.
export function jobPercent(job) {
  const progress = job?.progress;
  if (typeof progress !== 'number' || !Number.isFinite(progress)) return null;
  return Math.round(Math.min(100, Math.max(0, progress)));
}

// "noch 1 h 30 min"; null when the printer gave no time left.
export function timeLeftText(job) {
  const seconds = job?.remaining_s;
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return null;
  return `noch ${durationText(seconds)}`;
}

// What the printer does with its job, where it is not simply printing.
const JOB_STATUS_TEXTS = { paused: 'Pausiert', preparing: 'Wird vorbereitet' };

export function jobStatusText(job) {
  return JOB_STATUS_TEXTS[job?.status] ?? null;
}
