import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { defaultSpoolForm, formToSpool, spoolToForm, stockCounts, withTypedStock } from './spoolForm.js';
import { localDateString } from '../common/dates.js';

const storedSpool = {
  id: 7,
  manufacturer: 'Bambu Lab',
  name_en: 'PLA #3',
  name_de: 'Schwarze Rolle',
  type: 'PLA Basic',
  color: '#000000',
  color_name_en: 'Black',
  color_name_de: 'Schwarz',
  color_code: '10101',
  colors: [],
  diameter: 1.75,
  weight_total: 1000,
  weight_empty: 250,
  weight_remaining: 420,
  location: 'Regal 1',
  in_stock_spools: 3,
  in_stock_refills: 0,
  price: 19.99,
  purchase_date: '2024-01-15',
};

// Just after local midnight in Berlin the UTC calendar still shows the day before.
const BERLIN_AFTER_MIDNIGHT = new Date('2024-03-10T23:30:00Z');
let savedTz;

beforeAll(() => {
  savedTz = process.env.TZ;
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  if (savedTz === undefined) delete process.env.TZ;
  else process.env.TZ = savedTz;
});
afterEach(() => vi.useRealTimers());

describe('purchase date', () => {
  it('is the local calendar day, not the UTC one', () => {
    expect(localDateString(BERLIN_AFTER_MIDNIGHT)).toBe('2024-03-11');
    vi.useFakeTimers();
    vi.setSystemTime(BERLIN_AFTER_MIDNIGHT);
    expect(defaultSpoolForm().purchase_date).toBe('2024-03-11');
    expect(spoolToForm({ ...storedSpool, purchase_date: null }).purchase_date).toBe('2024-03-11');
    expect(spoolToForm({ ...storedSpool, purchase_date: '' }).purchase_date).toBe('2024-03-11');
  });
});

describe('spoolToForm', () => {
  it('fills every form field from the record', () => {
    expect(spoolToForm(storedSpool)).toEqual({
      id: 7,
      manufacturer: 'Bambu Lab',
      material: 'PLA Basic',
      label: 'PLA #3',
      color_name_en: 'Black',
      color_name_de: 'Schwarz',
      color_code: '10101',
      color: '#000000',
      colors: [],
      diameter: 1.75,
      empty_weight: 250,
      initial_weight: 1000,
      location: 'Regal 1',
      price: 19.99,
      purchase_date: '2024-01-15',
      is_refill: false,
      in_stock_spools: 3,
      in_stock_refills: 0,
      stock_typed: false,
      min_stock: Number.NaN,
      min_stock_typed: false,
    });
  });

  it.each([
    ['missing optional texts become empty', { color_code: null, name_en: undefined }, { color_code: '', label: '' }],
    ['a missing price becomes 0', { price: null }, { price: 0 }],
    ['refills make it a refill', { in_stock_spools: 0, in_stock_refills: 2 }, { is_refill: true }],
    ['missing colours become an empty list', { colors: undefined }, { colors: [] }],
  ])('%s', (_name, change, expected) => {
    expect(spoolToForm({ ...storedSpool, ...change })).toMatchObject(expected);
  });
});

describe('formToSpool for a new spool', () => {
  const form = {
    ...defaultSpoolForm(new Date(2024, 4, 2)),
    manufacturer: 'Prusament',
    material: 'PETG',
    color_name_en: 'Orange',
    color: '#ff8800',
    diameter: 1.75,
    empty_weight: 200,
    initial_weight: 1000,
    location: 'Regal 2',
  };

  it('sends one spool with the initial weight as remaining weight', () => {
    expect(formToSpool(form, null)).toEqual({
      manufacturer: 'Prusament',
      name_en: '',
      type: 'PETG',
      color: '#ff8800',
      color_name_en: 'Orange',
      color_name_de: '',
      colors: [],
      diameter: 1.75,
      weight_total: 1000,
      weight_empty: 200,
      weight_remaining: 1000,
      location: 'Regal 2',
      in_stock_spools: 1,
      in_stock_refills: 0,
      purchase_date: '2024-05-02',
    });
  });

  it('sends a refill as one refill and no spool', () => {
    expect(formToSpool({ ...form, is_refill: true })).toMatchObject({ in_stock_spools: 0, in_stock_refills: 1 });
  });

  it.each([
    ['price 0 is left out', { price: 0 }, (s) => expect(s).not.toHaveProperty('price')],
    ['an emptied price is left out', { price: Number.NaN }, (s) => expect(s).not.toHaveProperty('price')],
    ['a price is sent as number', { price: 12.5 }, (s) => expect(s.price).toBe(12.5)],
    ['an emptied diameter is null', { diameter: Number.NaN }, (s) => expect(s.diameter).toBeNull()],
    ['emptied weights are null', { initial_weight: Number.NaN, empty_weight: Number.NaN },
      (s) => expect([s.weight_total, s.weight_empty, s.weight_remaining]).toEqual([null, null, null])],
    ['an empty colour code is left out', { color_code: '' }, (s) => expect(s).not.toHaveProperty('color_code')],
    ['a colour code is sent', { color_code: 'A1' }, (s) => expect(s.color_code).toBe('A1')],
    ['an empty purchase date is left out', { purchase_date: '' }, (s) => expect(s).not.toHaveProperty('purchase_date')],
    ['colours are sent in order', { colors: ['#ff0000', '#00ff00'] }, (s) => expect(s.colors).toEqual(['#ff0000', '#00ff00'])],
  ])('%s', (_name, change, check) => {
    check(formToSpool({ ...form, ...change }, null));
  });

  it('never sends a German name or an id', () => {
    const spool = formToSpool(form, null);
    expect(spool).not.toHaveProperty('name_de');
    expect(spool).not.toHaveProperty('id');
  });
});

describe('formToSpool for an edited spool', () => {
  it('keeps id, German name, remaining weight and stock counts', () => {
    const form = { ...spoolToForm(storedSpool), initial_weight: 750, label: 'Neu' };
    const spool = formToSpool(form, storedSpool);
    expect(spool).toMatchObject({
      id: 7,
      name_en: 'Neu',
      name_de: 'Schwarze Rolle',
      weight_total: 750,
      weight_remaining: 420,
      in_stock_spools: 3,
      in_stock_refills: 0,
    });
  });

  it.each([
    ['spools kept', { in_stock_spools: 3, in_stock_refills: 0 }, false, [3, 0]],
    ['refills kept', { in_stock_spools: 0, in_stock_refills: 2 }, true, [0, 2]],
    ['mixed stock kept', { in_stock_spools: 2, in_stock_refills: 4 }, true, [2, 4]],
    ['switched to refill', { in_stock_spools: 3, in_stock_refills: 0 }, true, [0, 1]],
    ['switched to spool', { in_stock_spools: 0, in_stock_refills: 2 }, false, [1, 0]],
  ])('stock: %s', (_name, stock, isRefill, expected) => {
    const record = { ...storedSpool, ...stock };
    const spool = formToSpool({ ...spoolToForm(record), is_refill: isRefill }, record);
    expect([spool.in_stock_spools, spool.in_stock_refills]).toEqual(expected);
  });

  it('leaves the German name out when the record has none', () => {
    const record = { ...storedSpool, name_de: null };
    expect(formToSpool(spoolToForm(record), record)).not.toHaveProperty('name_de');
  });
});

describe('typed stock counts', () => {
  // [name, record (null: a new spool), typed [field, value] pairs, switch position afterwards, sent counts]
  it.each([
    ['a typed refill count joins the record\'s spools', { in_stock_spools: 3, in_stock_refills: 0 }, [['in_stock_refills', 4]], false, [3, 4]],
    ['typed counts outlast a later switch', { in_stock_spools: 3, in_stock_refills: 0 }, [['in_stock_spools', 2]], true, [2, 0]],
    ['both typed on a new spool', null, [['in_stock_spools', 0], ['in_stock_refills', 6]], false, [0, 6]],
    ['one typed on a new spool keeps the other as shown', null, [['in_stock_spools', 5]], false, [5, 0]],
    ['a new refill untyped is one refill', null, [], true, [0, 1]],
    ['zero is a count like any other', { in_stock_spools: 0, in_stock_refills: 2 }, [['in_stock_refills', 0]], true, [0, 0]],
  ])('%s', (_name, stock, typed, isRefill, expected) => {
    const record = stock ? { ...storedSpool, ...stock } : null;
    let form = record ? spoolToForm(record) : defaultSpoolForm();
    for (const [field, value] of typed) form = withTypedStock(form, record, field, value);
    form = { ...form, is_refill: isRefill };
    expect(stockCounts(form, record)).toEqual({ spools: expected[0], refills: expected[1] });
    const spool = formToSpool(form, record);
    expect([spool.in_stock_spools, spool.in_stock_refills]).toEqual(expected);
  });

  it('sends an emptied count as null, which the backend refuses', () => {
    const form = withTypedStock(defaultSpoolForm(), null, 'in_stock_spools', Number.NaN);
    expect(formToSpool(form).in_stock_spools).toBeNull();
  });
});
