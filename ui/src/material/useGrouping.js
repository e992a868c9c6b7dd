// One row per filament or the plain list, and the groups opened to their members.
import { useState } from 'preact/hooks';

export function useGrouping() {
  const [grouped, setGrouped] = useState(false);
  const [expandedGroups, setExpandedGroups] = useState(() => new Set());
  const toggleGroup = (key) =>
    setExpandedGroups((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  return { grouped, setGrouped, expandedGroups, toggleGroup };
}
