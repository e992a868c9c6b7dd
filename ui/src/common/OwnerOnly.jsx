// In place of what only the PC that owns the inventory does (backups, files,
// printers' secrets, devices), while the window works on another PC's.
import { ownerOnlyText } from './otherInventory.js';

export default function OwnerOnly({ host }) {
  return <p class="owner-only muted">{ownerOnlyText(host)}</p>;
}
