// The drawn cells of the material table: fill level, colour, stock, material.
import { ColourDot, GradientCircle } from '../common/colorSwatch.jsx';
import TruncatedText from '../common/TruncatedText.jsx';
import { fillColor, fillPercent, formatWeight } from './spoolTable.js';

// Under the bar in the comfortable density, beside it in the compact one.
export function FillLevel({ remaining, total }) {
  const percent = fillPercent(remaining, total);
  return (
    <div class="fill-level">
      <div class="fill-track">
        <div
          class="fill-bar"
          data-testid="fill-bar"
          style={{ width: `${Math.max(0, percent)}%`, backgroundColor: fillColor(percent) }}
        />
      </div>
      {remaining < 0 ? (
        // Below zero the estimate was wrong: a weigh-in sets it right.
        <TruncatedText className="fill-text fill-negative" text={`${formatWeight(remaining)}g (${percent}%) · bitte wiegen`} />
      ) : (
        <TruncatedText className="fill-text" text={`${formatWeight(remaining)}g (${percent}%)`} />
      )}
    </div>
  );
}

export function ColorCell({ color, colors, nameEn, nameDe }) {
  const several = Array.isArray(colors) && colors.length > 1;
  return (
    <div class="color-cell">
      {several ? (
        <GradientCircle className="color-swatch" colors={colors} size={12} radius={5.5} />
      ) : (
        <ColourDot className="color-dot" color={color} />
      )}
      <div class="color-names">
        <TruncatedText text={nameEn} />
        <TruncatedText className="color-name-de" text={nameDe} />
      </div>
    </div>
  );
}

// 16 px line icons in the colour their class gives them (the palette's stock colours).
function StockIcon({ kind, children }) {
  return (
    <svg
      class={`stock-icon stock-icon-${kind}`}
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

// Two concentric circles.
function SpoolIcon() {
  return (
    <StockIcon kind="spool">
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="3" />
    </StockIcon>
  );
}

// The outline of a box seen from a corner.
function PackageIcon() {
  return (
    <StockIcon kind="refill">
      <path d="M12 2 21 7v10l-9 5-9-5V7z" />
      <path d="M3 7l9 5 9-5M12 12v10" />
    </StockIcon>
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

// The count the small +/− of a spool row changes: refills for a refill record
// (refills and no full spools), full spools otherwise.
export function steppedStock(spool) {
  const spools = spool.in_stock_spools ?? 0;
  const refills = spool.in_stock_refills ?? 0;
  return refills > 0 && spools === 0 ? 'in_stock_refills' : 'in_stock_spools';
}

const STEP_TITLES = {
  in_stock_spools: { more: 'Eine Spule mehr', fewer: 'Eine Spule weniger' },
  in_stock_refills: { more: 'Ein Refill mehr', fewer: 'Ein Refill weniger' },
};

// Stacked + and − beside the counts; a click changes the stock, never opens the editor.
export function StockStepper({ spool, onStep }) {
  const field = steppedStock(spool);
  const count = spool[field] ?? 0;
  const step = (delta) => (event) => {
    event.stopPropagation();
    onStep(spool, field, count + delta);
  };
  return (
    <span class="stock-stepper">
      <button type="button" class="stock-step" title={STEP_TITLES[field].more} aria-label={STEP_TITLES[field].more} onClick={step(1)}>
        +
      </button>
      <button
        type="button"
        class="stock-step"
        title={STEP_TITLES[field].fewer}
        aria-label={STEP_TITLES[field].fewer}
        disabled={count === 0}
        onClick={step(-1)}
      >
        −
      </button>
    </span>
  );
}

// The badge, and under it (beside it when compact) the German name.
export function MaterialCell({ material, nameDe }) {
  return (
    <div class="material-type">
      <TruncatedText className="material-badge" text={material} />
      <TruncatedText className="material-name-de" text={nameDe} />
    </div>
  );
}
