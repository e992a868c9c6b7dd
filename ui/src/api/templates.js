// The catalogue's template commands as the spool editor uses them.
import { invoke } from '../bridge.js';

export function getCustomTemplates() {
  return invoke('get_custom_templates');
}

export function saveCustomTemplate(template) {
  return invoke('save_custom_template', { template });
}

export function deleteCustomTemplate(id) {
  return invoke('delete_custom_template', { id });
}
