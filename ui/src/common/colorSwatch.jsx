// Colour swatches shared by the material table, the editor and the template
// picker. A multi-colour filament is drawn as a diagonal gradient from the
// top-left to the bottom-right corner with evenly spaced stops. Every swatch
// draws its colours as they are meant (cssColour) and is ringed where it
// would fade into its surface (swatchRingClass).
import { useId } from 'preact/hooks';
import { cssColour, swatchRingClass } from './colours.js';
import './colorSwatch.css';

export function gradientStops(colors) {
  const last = colors.length - 1;
  return colors.map((color, i) => ({ color: cssColour(color), offset: `${(i / last) * 100}%` }));
}

export function cssGradient(colors) {
  const stops = gradientStops(colors).map((s) => `${s.color} ${s.offset}`);
  return `linear-gradient(to bottom right, ${stops.join(', ')})`;
}

function classes(...names) {
  return names.filter(Boolean).join(' ');
}

// A circle filled with its own gradient; the id keeps two swatches on one page
// from sharing (and overwriting) each other's gradient.
export function GradientCircle({ colors, size, radius, strokeWidth = 1, className }) {
  const id = `gradient-${useId()}`;
  const centre = size / 2;
  return (
    <svg
      class={classes(className, 'swatch-svg', swatchRingClass(colors))}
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
      <circle cx={centre} cy={centre} r={radius} fill={`url(#${id})`} stroke-width={strokeWidth} />
    </svg>
  );
}

// A round dot of one colour; its size comes from className.
export function ColourDot({ color, className, testId = 'color-dot' }) {
  return (
    <span
      class={classes(className, 'swatch-dot', swatchRingClass([color]))}
      data-testid={testId}
      aria-hidden="true"
      style={{ backgroundColor: cssColour(color) }}
    />
  );
}

// A spool's colour as a small circle: its gradient when it has several
// colours, else a dot of its one colour.
export function SpoolSwatch({ spool }) {
  if (Array.isArray(spool?.colors) && spool.colors.length > 1) {
    return <GradientCircle className="spool-swatch" colors={spool.colors} size={12} radius={5.5} />;
  }
  return <ColourDot className="spool-swatch" color={spool?.color} testId="spool-swatch" />;
}
