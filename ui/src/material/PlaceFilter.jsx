// The place the table is filtered by, beside the filter field; "✕" shows
// every place again.
export default function PlaceFilter({ place, onClear }) {
  if (!place) return null;
  return (
    <span class="place-filter">
      <span class="place-filter-text truncate" title={place}>
        Ort: {place}
      </span>
      <button type="button" class="place-filter-clear" aria-label="Ortsfilter entfernen" title="Alle Orte zeigen" onClick={onClear}>
        ✕
      </button>
    </span>
  );
}
