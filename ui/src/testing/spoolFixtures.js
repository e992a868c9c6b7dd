// A spool record as get_spools lists it; tests override what they need.
export function spoolRecord(id, fields = {}) {
  return {
    id,
    manufacturer: 'Bambu Lab',
    name_en: `PLA #${id}`,
    name_de: null,
    type: 'PLA',
    color: '#000000',
    color_name_en: 'Black',
    color_name_de: 'Schwarz',
    color_code: null,
    colors: [],
    diameter: 1.75,
    weight_total: 1000,
    weight_empty: 250,
    weight_remaining: 500,
    location: 'Regal 1',
    in_stock_spools: 1,
    in_stock_refills: 0,
    price: null,
    purchase_date: '2024-01-01',
    ...fields,
  };
}
