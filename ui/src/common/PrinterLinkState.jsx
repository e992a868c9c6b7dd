// A printer's link state: a coloured dot and the link's sentence.
import { linkKind, linkText } from './printerState.js';
import './printerStatus.css';

export default function PrinterLinkState({ state, className = '' }) {
  const kind = linkKind(state);
  return (
    <span class={`printer-link-state ${className}`.trim()} data-link={kind}>
      <span class={`link-dot link-dot-${kind}`} aria-hidden="true" />
      <span class="printer-link-text">{linkText(state)}</span>
    </span>
  );
}
