import { describe, expect, it } from 'vitest';
import { defaultSpoolForm } from '../editor/spoolForm.js';
import { templateItem as template } from '../testing/templateFixtures.js';
import { applyTemplate, filterTemplates, templateTitle } from './templates.js';

describe('templateTitle', () => {
  it.each([
    ['the full title', {}, 'Bambu Lab · Black (Schwarz) · PLA Basic · Ø1,75 mm · 1 kg'],
    ['equal names once', { color_name_de: 'Black' }, 'Bambu Lab · Black · PLA Basic · Ø1,75 mm · 1 kg'],
    ['names compared without blanks', { color_name_en: ' Black ', color_name_de: 'Black  ' }, 'Bambu Lab · Black · PLA Basic · Ø1,75 mm · 1 kg'],
    ['only the German name', { color_name_en: '  ', color_name_de: 'Schwarz' }, 'Bambu Lab · Schwarz · PLA Basic · Ø1,75 mm · 1 kg'],
    ['no colour names', { color_name_en: '', color_name_de: '' }, 'Bambu Lab · — · PLA Basic · Ø1,75 mm · 1 kg'],
    ['1,25 kg', { initial_weight: 1250 }, 'Bambu Lab · Black (Schwarz) · PLA Basic · Ø1,75 mm · 1,25 kg'],
    ['750 g', { initial_weight: 750 }, 'Bambu Lab · Black (Schwarz) · PLA Basic · Ø1,75 mm · 750 g'],
    ['999.5 g rounds up to 1 kg', { initial_weight: 999.5 }, 'Bambu Lab · Black (Schwarz) · PLA Basic · Ø1,75 mm · 1 kg'],
    ['grouped thousands', { initial_weight: 1234567 }, 'Bambu Lab · Black (Schwarz) · PLA Basic · Ø1,75 mm · 1.234,57 kg'],
    ['2.85 mm, three decimals cut', { diameter: 2.855 }, 'Bambu Lab · Black (Schwarz) · PLA Basic · Ø2,86 mm · 1 kg'],
    ['no diameter or weight', { diameter: null, initial_weight: undefined }, 'Bambu Lab · Black (Schwarz) · PLA Basic'],
    ['empty manufacturer and material left out', { manufacturer: '', material: '' }, 'Black (Schwarz) · Ø1,75 mm · 1 kg'],
  ])('%s', (_name, fields, expected) => {
    expect(templateTitle(template(fields))).toBe(expected);
  });
});

describe('filterTemplates', () => {
  const list = [
    template({ id: 1, manufacturer: 'Bambu Lab', color_name_en: 'Black', color_name_de: 'Schwarz' }),
    template({ id: 2, manufacturer: 'Prusa', name: 'Galaxy', color_name_en: 'Red', color_name_de: 'Rot', is_system: false }),
    template({ id: 3, manufacturer: 'Bambu Lab', color_name_en: 'Old', color_name_de: 'Alt', deprecated: true }),
    template({ id: 4, manufacturer: 'Customs Inc', material: 'PETG', color_name_en: 'White', color_name_de: 'Weiß' }),
    template({ id: 5, manufacturer: 'Mein Laden', color_name_en: 'Blue', color_name_de: 'Blau', is_system: false }),
  ];
  const ids = (search) => filterTemplates(list, search).map((t) => t.id);

  it.each([
    ['', [1, 2, 4, 5]],
    ['   ', [1, 2, 4, 5]],
    ['eigen', [2, 5]],
    ['Eigene', [2, 5]],
    ['  EIGENTLICH ', [2, 5]],
    ['meine', [2, 5]],
    ['custom', [2, 5]],
    ['customs', [4]],
    ['mein', [5]],
    ['schwarz', [1]],
    ['  Schwarz  ', [1]],
    ['galaxy', [2]],
    ['bambu', [1]],
    ['old', []],
    ['pla basic', [1, 4, 5]],
    ['petg', []],
  ])('%j keeps %j', (search, expected) => {
    expect(ids(search)).toEqual(expected);
  });
});

describe('applyTemplate', () => {
  const entered = {
    ...defaultSpoolForm(new Date(2024, 0, 5)),
    id: 9,
    label: 'Meine Rolle',
    location: 'Regal 3',
    is_refill: true,
    color: '#123456',
    price: 20,
  };

  it('fills the filament fields and keeps the spool fields', () => {
    const form = applyTemplate(entered, template({ price: 24.99, colors: ['#000000', '#ffffff'] }));
    expect(form).toEqual({
      ...entered,
      manufacturer: 'Bambu Lab',
      material: 'PLA Basic',
      diameter: 1.75,
      empty_weight: 250,
      initial_weight: 1000,
      color_name_en: 'Black',
      color_name_de: 'Schwarz',
      color_code: '10101',
      colors: ['#000000', '#ffffff'],
      color: '#000000',
      price: 24.99,
    });
  });

  it.each([
    ['no price keeps the price', { price: null }, { price: 20 }],
    ['price 0 keeps the price', { price: 0 }, { price: 20 }],
    ['no colour keeps the colour', { color: '' }, { color: '#123456' }],
    ['missing texts become empty', { color_name_de: undefined, color_code: undefined, colors: undefined }, { color_name_de: '', color_code: '', colors: [] }],
  ])('%s', (_name, fields, expected) => {
    expect(applyTemplate(entered, template(fields))).toMatchObject(expected);
  });
});
