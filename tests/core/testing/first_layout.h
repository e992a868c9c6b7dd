#pragma once

// The first layout's tables as an older version left them, built by tests that
// start the program on an older file.
namespace trolvin::testing {

// The spools table as the first layout wrote it: no colour names, no colour code.
inline constexpr char kV1Layout[] = R"(
CREATE TABLE spools (
    id INTEGER PRIMARY KEY AUTOINCREMENT, manufacturer TEXT NOT NULL, name_en TEXT NOT NULL, name_de TEXT,
    material TEXT NOT NULL, color TEXT NOT NULL, diameter REAL NOT NULL, weight_total REAL NOT NULL,
    weight_empty REAL NOT NULL, weight_remaining REAL NOT NULL, location TEXT NOT NULL,
    in_stock_spools INTEGER NOT NULL DEFAULT 0, in_stock_refills INTEGER NOT NULL DEFAULT 0, price REAL,
    product_code TEXT, purchase_date TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE filament_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT, manufacturer TEXT NOT NULL, name TEXT NOT NULL, material TEXT NOT NULL,
    diameter REAL NOT NULL, empty_weight INTEGER NOT NULL, initial_weight INTEGER NOT NULL, price REAL,
    product_code TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(manufacturer, name, material, diameter));
INSERT INTO spools (manufacturer, name_en, material, color, diameter, weight_total, weight_empty, weight_remaining, location)
VALUES ('Acme', 'Galaxy Black', 'PLA', '#000000', 1.75, 1000, 200, 500, 'Regal');
)";

}  // namespace trolvin::testing
