// QR codes drawn as SVG from the bundled qrcode-generator: labels and pairing links.
import { qrcode } from 'qrcode-generator';

// The dark modules of the text's QR code as one SVG path in module units,
// with the side length (a quiet zone of 4 modules is left around it).
export function qrCodePath(text) {
  const code = qrcode(0, 'M');
  code.addData(text, 'Byte');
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
