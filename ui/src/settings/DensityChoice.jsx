// The material table's row height: a choice of its own, not one more column;
// the table's column menu and "Einstellungen" both offer it.
import { DENSITIES, DENSITY_LABELS } from './tableSettings.js';

export default function DensityChoice({ density, onChange }) {
  return (
    <fieldset class="density-choice">
      <legend class="column-menu-title">Zeilenhöhe</legend>
      {DENSITIES.map((id) => (
        <label class="column-menu-item" key={id}>
          <input type="radio" name="material-density" checked={density === id} onChange={() => onChange(id)} />
          {DENSITY_LABELS[id]}
        </label>
      ))}
    </fieldset>
  );
}
