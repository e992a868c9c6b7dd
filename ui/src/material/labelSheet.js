// Labels for spools: the QR code of each (the text a scanner types into the
// filter) and the two sheet layouts they are printed on.
import { qrcode } from 'qrcode-generator';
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

// The dark modules of the spool's QR code as one SVG path in module units,
// with the side length (a quiet zone of 4 modules is left around it).
export function qrPath(id) {
  const code = qrcode(0, 'M');
  code.addData(labelQrText(id), 'Byte');
  code.make();
  const count = code.getModuleCount();
  let path = '';
  for (let row = 0; row < count; row += 1) {
    for (let col = 0; col < count; col += 1) {
      if (code.isDark(row, col)) path += `M${col + 4} ${row + 4}h1v1h-1z`;
    }
  }
  return { size: count + 8, path };
}

// The @page rule of the chosen layout: the print dialog starts on that paper.
export function pageRule(layout) {
  return `@page { size: ${layout.pageSize}; margin: 0; }`;
}
