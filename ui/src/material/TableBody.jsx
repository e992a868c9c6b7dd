// The material table's body: the drawn rows between the spacers that stand in
// for the rest, or the empty state.
import { EmptyRow, GroupRow, PlaceGroupRow, SpacerRow, SpoolRow } from './tableRows.jsx';

const EMPTY_TEXT = 'Keine Spulen vorhanden. Füge eine neue Spule hinzu!';

// rowActions: the spool rows' select, open, weigh, duplicate, delete, stock
// step and place; groupActions: the group rows' toggle, minimum and place.
export default function TableBody({ empty, rows, space, shown, selected, minimums, rowActions, groupActions }) {
  if (empty) return <EmptyRow text={EMPTY_TEXT} />;
  return (
    <>
      <SpacerRow key="space-above" height={space.above} />
      {rows.map((row) => {
        if (row.kind !== 'group') {
          return (
            <SpoolRow
              key={row.key}
              spool={row.spool}
              shown={shown}
              member={row.member}
              ownFilament={row.by === 'place'}
              selected={selected.has(row.spool.id)}
              {...rowActions}
            />
          );
        }
        const groupProps = {
          group: row.group,
          shown,
          expanded: row.expanded,
          onToggle: groupActions.onToggle,
          onPlace: groupActions.onPlace,
        };
        return row.by === 'place' ? (
          <PlaceGroupRow key={row.key} {...groupProps} />
        ) : (
          <GroupRow key={row.key} {...groupProps} min={minimums.get(row.group.key)} onSetMin={groupActions.onSetMin} />
        );
      })}
      <SpacerRow key="space-below" height={space.below} />
    </>
  );
}
