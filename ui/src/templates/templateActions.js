// What the editor does with the catalogue: load the template list, delete a
// custom template, and save the form's filament fields as a new one.
import { useCallback, useState } from 'preact/hooks';
import { message } from '../api/dialogs.js';
import { deleteCustomTemplate, getCustomTemplates, saveCustomTemplate } from '../api/templates.js';
import { errorText } from '../common/errorText.js';
import { customTemplateFromForm, missingFieldText, missingTemplateFields } from './customTemplate.js';

export function useTemplateList() {
  const [templates, setTemplates] = useState([]);
  const reload = useCallback(async () => {
    try {
      const result = await getCustomTemplates();
      if (Array.isArray(result)) setTemplates(result);
    } catch (error) {
      console.error('Fehler beim Laden der Templates:', error);
    }
  }, []);
  return { templates, reload };
}

export async function deleteTemplate(template, reload) {
  if (template.id === undefined || template.id === null) return;
  if (!window.confirm('Möchtest du diese Vorlage wirklich löschen?')) return;
  try {
    await deleteCustomTemplate(template.id);
  } catch (error) {
    console.error('Fehler beim Löschen der Vorlage:', error);
    window.alert('Fehler beim Löschen: ' + errorText(error));
    return;
  }
  await reload();
}

// setMarkers receives the markers of the entries still missing (none once the checks pass).
export async function saveFormAsTemplate(form, setMarkers, reload) {
  const missing = missingTemplateFields(form);
  if (missing.length > 0) {
    setMarkers(missing);
    await message(`Bitte folgende Felder ausfüllen:\n\n${missing.map(missingFieldText).join('\n')}`, {
      title: 'Erforderliche Felder',
      kind: 'info',
    });
    return;
  }
  setMarkers([]);
  try {
    await saveCustomTemplate(customTemplateFromForm(form));
  } catch (error) {
    console.error('Fehler beim Speichern der Vorlage:', error);
    await message(`Fehler beim Speichern:\n\n${errorText(error)}`, { title: 'Fehler', kind: 'error' });
    return;
  }
  await message('Als Vorlage gespeichert!', { title: 'Erfolg', kind: 'info' });
  await reload();
}
