// The template overlay of the spool editor: the filtered list, choosing and
// deleting. What choosing and deleting do is the editor's (templateActions.js).
import { useEffect, useRef } from 'preact/hooks';
import { ColourDot, GradientCircle } from '../common/colorSwatch.jsx';
import { filterTemplates, templateTitle } from './templates.js';
import './TemplatePicker.css';

function TemplateSwatch({ template }) {
  const colors = Array.isArray(template.colors) ? template.colors : [];
  if (!template.color && colors.length === 0) return null;
  if (colors.length > 1) {
    return <GradientCircle className="template-swatch" colors={colors} size={18} radius={7.5} />;
  }
  return <ColourDot className="template-swatch template-swatch-dot" color={template.color || colors[0] || '#cccccc'} testId="swatch" />;
}

function TemplateItem({ template, onChoose, onDelete }) {
  const title = templateTitle(template);
  return (
    <li class="template-item" onClick={() => onChoose(template)}>
      <button type="button" class="template-item-main">
        <span class="template-item-title" title={title}>
          {title}
        </span>
      </button>
      <TemplateSwatch template={template} />
      {!template.is_system && (
        <button
          type="button"
          class="template-item-delete"
          title="Vorlage löschen"
          aria-label="Vorlage löschen"
          onClick={(event) => {
            event.stopPropagation();
            onDelete(template);
          }}
        >
          🗑️
        </button>
      )}
      <span class="template-item-arrow" aria-hidden="true">
        ➜
      </span>
    </li>
  );
}

export default function TemplatePicker({ templates, searchText, onSearchChange, onChoose, onDelete, onClose }) {
  const searchRef = useRef(null);
  useEffect(() => {
    searchRef.current?.focus();
  }, []);
  const shown = filterTemplates(templates, searchText);
  return (
    <div class="template-picker-layer">
      <div class="template-picker" role="dialog" aria-modal="true" aria-labelledby="template-picker-title">
        <div class="template-picker-header">
          <h3 id="template-picker-title">Vorlage auswählen</h3>
          <button type="button" class="template-picker-close" aria-label="Overlay schließen" onClick={onClose}>
            ×
          </button>
        </div>
        <input
          ref={searchRef}
          class="template-picker-search"
          type="text"
          placeholder="Suchen (Hersteller, Material, eigene)..."
          value={searchText}
          onInput={(event) => onSearchChange(event.currentTarget.value)}
        />
        <div class="template-picker-list">
          {shown.length === 0 ? (
            <p class="template-picker-empty">Keine Vorlagen gefunden.</p>
          ) : (
            <ul>
              {shown.map((template) => (
                <TemplateItem key={template.id} template={template} onChoose={onChoose} onDelete={onDelete} />
              ))}
            </ul>
          )}
        </div>
        <div class="template-picker-footer">
          <button type="button" class="button-secondary" onClick={onClose}>
            Abbrechen
          </button>
        </div>
      </div>
    </div>
  );
}
