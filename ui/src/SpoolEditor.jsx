// Replaced by the spool editor. Props: spool (null for a new one), onSave(form), onClose().
export default function SpoolEditor() {
  return null;
}
