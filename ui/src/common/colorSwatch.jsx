// Colour swatches shared by the material table, the editor and the template
// picker. A multi-colour filament is drawn as a diagonal gradient from the
// top-left to the bottom-right corner with evenly spaced stops.
import { useId } from 'preact/hooks';
import './colorSwatch.css';

export function gradientStops(colors) {
  const last = colors.length - 1;
  return colors.map((color, i) => ({ color, offset: `${(i / last) * 100}%` }));
}

export function cssGradient(colors) {
  const stops = gradientStops(colors).map((s) => `${s.color} ${s.offset}`);
  return `linear-gradient(to bottom right, ${stops.join(', ')})`;
}

// A circle filled with its own gradient; the id keeps two swatches on one page
// from sharing (and overwriting) each other's gradient.
export function GradientCircle({ colors, size, radius, strokeWidth = 1, className }) {
  const id = `gradient-${useId()}`;
  const centre = size / 2;
  return (
    <svg
      class={className}
      width={size}
      height={size}
      viewBox={`0 0 ${size} ${size}`}
      data-testid="gradient-swatch"
      aria-hidden="true"
    >
      <defs>
        <linearGradient id={id} x1="0" y1="0" x2="1" y2="1">
          {gradientStops(colors).map((stop) => (
            <stop offset={stop.offset} stop-color={stop.color} />
          ))}
        </linearGradient>
      </defs>
      <circle cx={centre} cy={centre} r={radius} fill={`url(#${id})`} stroke="#ddd" stroke-width={strokeWidth} />
    </svg>
  );
}

// A spool's colour as a small circle: its gradient when it has several
// colours, else a dot of its one colour with a thin ring.
export function SpoolSwatch({ spool, size = 12 }) {
  if (Array.isArray(spool?.colors) && spool.colors.length > 1) {
    return <GradientCircle className="spool-swatch" colors={spool.colors} size={size} radius={size / 2 - 0.5} />;
  }
  return (
    <span
      class="spool-swatch spool-swatch-dot"
      data-testid="spool-swatch"
      aria-hidden="true"
      style={{ backgroundColor: spool?.color || 'transparent', width: `${size}px`, height: `${size}px` }}
    />
  );
}
