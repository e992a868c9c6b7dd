import { describe, expect, it } from 'vitest';
import { defaultSpoolForm } from '../editor/spoolForm.js';
import {
  customTemplateFromForm,
  isFieldMarked,
  markersAfterChange,
  missingFieldText,
  missingTemplateFields,
} from './customTemplate.js';

describe('missing fields for a custom template', () => {
  const complete = {
    ...defaultSpoolForm(),
    manufacturer: 'Prusa',
    material: 'PETG',
    color_name_en: 'Red',
    diameter: 1.75,
    initial_weight: 1000,
  };

  it.each([
    ['an empty form lists all five', defaultSpoolForm(), ['Hersteller', 'Material', 'Farbname (Englisch oder Deutsch)', 'Durchmesser (Spezifikationen)', 'Füllgewicht (Spezifikationen)']],
    ['a complete form lists none', complete, []],
    ['blanks count as empty', { ...complete, manufacturer: '  ', material: ' ' }, ['Hersteller', 'Material']],
    ['the German colour name is enough', { ...complete, color_name_en: '', color_name_de: 'Rot' }, []],
    ['NaN and negative numbers', { ...complete, diameter: Number.NaN, initial_weight: -5 }, ['Durchmesser (Spezifikationen)', 'Füllgewicht (Spezifikationen)']],
    ['an empty spool weight of 0 passes', { ...complete, empty_weight: 0 }, []],
  ])('%s', (_name, form, expected) => {
    expect(missingTemplateFields(form).map(missingFieldText)).toEqual(expected);
  });

  it('keys each marker by the id of the field it marks; both colour names share one', () => {
    expect(missingTemplateFields(defaultSpoolForm())).toEqual(['manufacturer', 'material', 'color_name', 'diameter', 'initial_weight']);
  });

  it('sends exactly the template keys, texts untrimmed, NaN as null', () => {
    const form = { ...complete, manufacturer: ' Prusa ', empty_weight: Number.NaN, price: 0, color_code: 'X', colors: ['#fff', '#000'] };
    expect(customTemplateFromForm(form)).toEqual({
      manufacturer: ' Prusa ',
      name: 'PETG',
      color_name_en: 'Red',
      color_name_de: '',
      color: '#000000',
      material: 'PETG',
      diameter: 1.75,
      empty_weight: null,
      initial_weight: 1000,
      price: 0,
      is_system: false,
    });
  });
});

describe('markers', () => {
  const all = missingTemplateFields(defaultSpoolForm());
  const allTexts = all.map(missingFieldText);
  const form = defaultSpoolForm();

  it.each([
    ['a manufacturer removes only its marker', 'manufacturer', { manufacturer: 'P' }, ['Material', 'Farbname (Englisch oder Deutsch)', 'Durchmesser (Spezifikationen)', 'Füllgewicht (Spezifikationen)']],
    ['an emptied manufacturer keeps it', 'manufacturer', { manufacturer: '' }, allTexts],
    ['a German colour name removes the colour marker', 'color_name_de', { color_name_de: 'Rot' }, ['Hersteller', 'Material', 'Durchmesser (Spezifikationen)', 'Füllgewicht (Spezifikationen)']],
    ['a diameter removes its marker', 'diameter', { diameter: 1.75 }, ['Hersteller', 'Material', 'Farbname (Englisch oder Deutsch)', 'Füllgewicht (Spezifikationen)']],
    ['a diameter of 0 keeps it', 'diameter', { diameter: 0 }, allTexts],
    ['an emptied weight keeps it', 'initial_weight', { initial_weight: Number.NaN }, allTexts],
    ['a weight removes its marker', 'initial_weight', { initial_weight: 5 }, ['Hersteller', 'Material', 'Farbname (Englisch oder Deutsch)', 'Durchmesser (Spezifikationen)']],
    ['other fields leave markers alone', 'location', { location: 'Regal' }, allTexts],
  ])('%s', (_name, field, change, expected) => {
    expect(markersAfterChange(all, field, { ...form, ...change }).map(missingFieldText)).toEqual(expected);
  });

  it.each([
    ['manufacturer', true],
    ['color_name_en', true],
    ['color_name_de', true],
    ['initial_weight', true],
    ['empty_weight', false],
    ['location', false],
  ])('%s is marked: %s', (field, expected) => {
    expect(isFieldMarked(all, field)).toBe(expected);
  });

  it.each([
    // markers, field, marked
    [['color_name'], 'color_name_en', true],
    [['color_name'], 'color_name_de', true],
    [['material'], 'manufacturer', false],
    [['manufacturer'], 'material', false],
    [['diameter'], 'initial_weight', false],
    [['Material'], 'material', false],
  ])('%j marks %s: %s', (markers, field, expected) => {
    expect(isFieldMarked(markers, field)).toBe(expected);
  });
});
