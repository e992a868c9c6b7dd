// One row per filament or per place, or the plain list, and the groups opened
// to their members.
import { useState } from 'preact/hooks';

export function useGrouping() {
  const [grouped, setGrouped] = useState(false);
  const [groupBy, setGroupByState] = useState('filament');
  const [expandedGroups, setExpandedGroups] = useState(() => new Set());
  const toggleGroup = (key) =>
    setExpandedGroups((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  // The keys of one kind of group mean nothing to the other: they start closed.
  const setGroupBy = (by) => {
    if (by === groupBy) return;
    setGroupByState(by);
    setExpandedGroups(new Set());
  };
  return { grouped, setGrouped, groupBy, setGroupBy, expandedGroups, toggleGroup };
}
