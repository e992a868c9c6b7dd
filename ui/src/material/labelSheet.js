// Labels for spools: the QR code of each (the text a scanner types into the
// filter) and the two sheet layouts they are printed on.
import { qrCodePath } from '../common/qrCode.js';
import { labelQrText } from './spoolFilter.js';

export const LABEL_LAYOUTS = [
  { id: 'roll', name: 'Rolle 62 × 29 mm', perPage: 1, pageSize: '62mm 29mm' },
  { id: 'a4', name: 'A4 3 × 8', perPage: 24, pageSize: 'A4' },
];

export function labelLayout(id) {
  return LABEL_LAYOUTS.find((layout) => layout.id === id) ?? LABEL_LAYOUTS[0];
}

// The spools in pages of the layout's size, in the given order.
export function labelPages(spools, layout) {
  const pages = [];
  for (let start = 0; start < spools.length; start += layout.perPage) pages.push(spools.slice(start, start + layout.perPage));
  return pages;
}

// The text of a spool's QR code: while the inventory is shared, the link a
// phone's camera opens (`origin` https://HOST:PORT); else the label the filter reads.
export function labelCodeText(id, origin) {
  return origin ? `${origin}/s/${id}` : labelQrText(id);
}

// The spool's QR code as an SVG path with its side length.
export function qrPath(id, origin = null) {
  return qrCodePath(labelCodeText(id, origin));
}

// The @page rule of the chosen layout: the print dialog starts on that paper.
export function pageRule(layout) {
  return `@page { size: ${layout.pageSize}; margin: 0; }`;
}
