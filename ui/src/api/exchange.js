// Export and import of the inventory through the shell's file dialogs.
export {
  exportSpoolsToChosenFile as exportSpools,
  importChosenFile as importChosen,
  previewImportOfChosenFile as previewImport,
} from '../bridge.js';
