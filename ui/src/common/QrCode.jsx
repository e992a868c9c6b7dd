import { qrCodePath } from './qrCode.js';

// A QR code of `text`, named by `label` for readers and tests.
export default function QrCode({ text, label, className, paper = '#fff', ink = '#000' }) {
  const { size, path } = qrCodePath(text);
  return (
    <svg class={className} viewBox={`0 0 ${size} ${size}`} shape-rendering="crispEdges" role="img" aria-label={label}>
      <rect width={size} height={size} style={{ fill: paper }} />
      <path d={path} style={{ fill: ink }} />
    </svg>
  );
}
