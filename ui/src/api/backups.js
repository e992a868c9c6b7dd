// The backup commands of the settings page.
import { invoke, shellOperation } from '../bridge.js';

// The shell shows the backup folder in the file manager.
export function openBackupFolder() {
  return shellOperation('open_backup_folder');
}

export function getBackupDirPath() {
  return invoke('get_backup_dir_path');
}

export function createManualBackup() {
  return invoke('create_manual_backup');
}

export function listBackups() {
  return invoke('list_backups');
}

export function restoreBackup(file) {
  return invoke('restore_backup', { file });
}
