// What the printer says is loaded in a slot: material, colour and how much is left.
import { ColourDot } from '../common/colorSwatch.jsx';
import { remainText, reportedColour } from './slotMatch.js';

// "PLA · 80 %" for the lists that show no colour dot.
export function reportedText(reported) {
  return [reported.material || 'Unbekanntes Material', remainText(reported.remain_percent)].filter(Boolean).join(' · ');
}

export default function SlotReport({ reported }) {
  if (!reported) return <span class="muted small">Der Drucker meldet nichts</span>;
  const colour = reportedColour(reported.color);
  const remain = remainText(reported.remain_percent);
  return (
    <span class="slot-report">
      {colour && <ColourDot className="spool-swatch" color={colour} testId="reported-colour" />}
      <span>{reported.material || 'Unbekanntes Material'}</span>
      {remain && <span class="muted">{remain}</span>}
    </span>
  );
}
