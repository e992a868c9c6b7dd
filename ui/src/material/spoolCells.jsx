// The drawn cells of the material table: fill level, colour and stock.
import { GradientCircle } from '../common/colorSwatch.jsx';
import { fillColor, fillPercent, formatWeight } from './spoolTable.js';

export function FillLevel({ remaining, total }) {
  const percent = fillPercent(remaining, total);
  // Track and text stand straight in the table cell: no wrapper element, as
  // the table draws many of these.
  return (
    <>
      <div class="fill-track">
        <div
          class="fill-bar"
          data-testid="fill-bar"
          style={{ width: `${Math.max(0, percent)}%`, backgroundColor: fillColor(percent) }}
        />
      </div>
      {remaining < 0 ? (
        // Below zero the estimate was wrong: a weigh-in sets it right.
        <span class="fill-text fill-negative" title="Der Rest liegt unter null: bitte die Spule wiegen.">
          {`${formatWeight(remaining)}g (${percent}%) · bitte wiegen`}
        </span>
      ) : (
        <span class="fill-text">{`${formatWeight(remaining)}g (${percent}%)`}</span>
      )}
    </>
  );
}

export function ColorCell({ color, colors, nameEn, nameDe }) {
  const several = Array.isArray(colors) && colors.length > 1;
  return (
    <div class="color-cell">
      {several ? (
        <GradientCircle className="color-swatch" colors={colors} size={12} radius={5.5} />
      ) : (
        <span
          class="color-dot"
          data-testid="color-dot"
          style={{ backgroundColor: color, border: color === '#FFFFFF' ? '1px solid #ddd' : 'none' }}
        />
      )}
      <div class="color-names">
        {nameEn ? <span>{nameEn}</span> : null}
        {nameDe ? <span class="color-name-de">{nameDe}</span> : null}
      </div>
    </div>
  );
}

function SpoolIcon() {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="#3b82f6" stroke-width="2" aria-hidden="true">
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="3" />
    </svg>
  );
}

function PackageIcon() {
  return (
    <svg
      width="18"
      height="18"
      viewBox="0 0 24 24"
      fill="none"
      stroke="#8b5cf6"
      stroke-width="2"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      <path d="M12 2 21 7v10l-9 5-9-5V7z" />
      <path d="M3 7l9 5 9-5M12 12v10" />
    </svg>
  );
}

export function StockCell({ spools, refills, spoolTitle = 'Spule', refillTitle = 'Refill' }) {
  if (!spools && !refills) return <span class="stock-none">-</span>;
  return (
    <span class="stock-cell">
      {spools > 0 && (
        <span class="stock-part" title={spoolTitle}>
          <strong>{spools}</strong>
          <SpoolIcon />
        </span>
      )}
      {spools > 0 && refills > 0 && <span class="stock-divider">|</span>}
      {refills > 0 && (
        <span class="stock-part" title={refillTitle}>
          <strong>{refills}</strong>
          <PackageIcon />
        </span>
      )}
    </span>
  );
}

export function MaterialBadge({ material }) {
  return <span class="material-badge">{material}</span>;
}
