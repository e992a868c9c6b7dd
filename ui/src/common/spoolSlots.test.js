import { describe, expect, it } from 'vitest';
import { spoolSlots } from './spoolSlots.js';
import { printerRecord, slotRecord } from '../testing/printerFixtures.js';

const tool = (slot, spoolId) => ({ slot, label: `T${slot}`, spool_id: spoolId, reported: null });

describe('the printer slot each spool is loaded in', () => {
  it.each([
    ['no printers', [], []],
    ['printers with empty slots', [printerRecord(1, { slots: [slotRecord(0), slotRecord(254)] })], []],
    [
      'a Bambu printer\'s AMS trays and its external holder',
      [printerRecord(1, { name: 'X1C', slots: [slotRecord(0), slotRecord(5, { spool_id: 7 }), slotRecord(254, { spool_id: 3 })] })],
      [[7, 'X1C · AMS 2 · Slot 2'], [3, 'X1C · Extern']],
    ],
    [
      'two printers, one with tools',
      [
        printerRecord(1, { name: 'X1C', slots: [slotRecord(0, { spool_id: 1 })] }),
        printerRecord(2, { name: 'Voron', kind: 'moonraker', slots: [tool(0, null), tool(1, 2)] }),
      ],
      [[1, 'X1C · AMS 1 · Slot 1'], [2, 'Voron · T1']],
    ],
    [
      'a spool a report put in two slots: the first one named',
      [printerRecord(1, { name: 'A', slots: [slotRecord(2, { spool_id: 9 })] }), printerRecord(2, { name: 'B', slots: [slotRecord(0, { spool_id: 9 })] })],
      [[9, 'A · AMS 1 · Slot 3']],
    ],
  ])('%s', (_, printers, named) => {
    expect([...spoolSlots(printers)]).toEqual(named);
  });
});
