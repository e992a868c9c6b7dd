// A catalogue template as the template commands list it; tests override what they need.
export function templateItem(fields = {}) {
  return {
    id: 1,
    manufacturer: 'Bambu Lab',
    name: 'PLA Basic',
    color_name_en: 'Black',
    color_name_de: 'Schwarz',
    color: '#000000',
    color_code: '10101',
    colors: [],
    material: 'PLA Basic',
    diameter: 1.75,
    empty_weight: 250,
    initial_weight: 1000,
    price: null,
    is_system: true,
    deprecated: false,
    ...fields,
  };
}
