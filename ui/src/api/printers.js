// The printer commands: the printers with their slots and live state, their
// links, and the background monitor that records prints without a window.
import { invoke } from '../bridge.js';

// Each printer with its slots and its link's last state ({link, message, since, job}).
export function getPrinters() {
  return invoke('get_printers');
}

// printer: {id?, name, kind, host, port?, file_port?, serial?, username?, secret?};
// a secret left out keeps the stored one. Answers the printer without its secret.
export function savePrinter(printer) {
  return invoke('save_printer', { printer });
}

export function deletePrinter(id) {
  return invoke('delete_printer', { id });
}

// spoolId null unloads the slot; answers the printer.
export function setSlotSpool(printerId, slot, spoolId) {
  return invoke('set_slot_spool', { printer_id: printerId, slot, spool_id: spoolId });
}

// Connects once with the printer as entered, stored or not; answers {link, message, slots}.
export function testPrinter(printer) {
  return invoke('test_printer', { printer });
}

// Trusts the certificate the printer shows now in place of the pinned one; answers the printer.
export function acceptPrinterCertificate(id) {
  return invoke('accept_printer_certificate', { id });
}

// A spool made from what a tray's RFID tag names; answers the spool.
export function createSpoolFromTray(printerId, slot) {
  return invoke('create_spool_from_tray', { printer_id: printerId, slot });
}

// The systemd user unit that runs the links without a window: {installed, enabled, active}.
export function getMonitorService() {
  return invoke('get_monitor_service');
}

export function setMonitorService(enabled) {
  return invoke('set_monitor_service', { enabled });
}
