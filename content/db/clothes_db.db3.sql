-- Sample clothes catalogue (invented). Read by column position; column names are for people.
-- Body parts: 1 hair, 5 top, 6 bottom, 8 shoes, 9 accessory, 15 suit (covers 5 and 6).
-- Categories 1 to 6 for both genders; value kind 1 star, 2 heart, 3 listed only once owned; currency 0 free,
-- 1 premium currency, 2 money. The lady's tops are seven. Each item has skins of its own, drawn into the sheet it
-- names by content/make_clothes_sheets.py (non-player items wear a player item's).

create table tb_man_modelType(id integer, name text);
insert into tb_man_modelType values
    (1, 'hair'), (2, 'tops'), (3, 'bottoms'), (4, 'suits'), (5, 'shoes'), (6, 'accessories');
create table tb_lady_modelType(id integer, name text);
insert into tb_lady_modelType values
    (1, 'hair'), (2, 'tops'), (3, 'bottoms'), (4, 'suits'), (5, 'shoes'), (6, 'accessories');

create table tb_man_skeleton(id integer, name text);
insert into tb_man_skeleton values
    (1, 'b_hair_b1'), (2, 'clothes_b1'), (3, 'clothes_b2'), (4, 'pants_b1_u'), (5, 'pants_b1_d'),
    (6, 'pants_b1_t'), (7, 'pants_l_b1'), (8, 'pants_l_b2'), (9, 'pants_r_b1'), (10, 'pants_r_b2'),
    (11, 'b_suit_b1'), (12, 'b_suit_b2_u'), (13, 'b_shoes_b1'), (14, 'b_acc_b1');
create table tb_lady_skeleton(id integer, name text);
insert into tb_lady_skeleton values
    (1, 'hair_b1'), (2, 'clothes_b1'), (3, 'clothes_b2'), (4, 'pants_b1_u'), (5, 'pants_b1_d'),
    (6, 'pants_b1_t'), (7, 'pants_l_b1'), (8, 'pants_l_b2'), (9, 'pants_r_b1'), (10, 'pants_r_b2'),
    (11, 'suit_b1'), (12, 'suit_b2_u'), (13, 'shoes_b1'), (14, 'acc_b1');

create table tb_man_partType(id integer, bones text);
insert into tb_man_partType values
    (1, '1'), (5, '2|3'), (6, '4|5|6|7|8|9|10'), (8, '13'), (9, '14'), (15, '11|12');
create table tb_lady_partType(id integer, bones text);
insert into tb_lady_partType values
    (1, '1'), (5, '2|3'), (6, '4|5|6|7|8|9|10'), (8, '13'), (9, '14'), (15, '11|12');

create table tb_man_clothing(id integer, model_type integer, part integer, bones text, skins text, icon text,
    sheet text, note text, value_kind integer, value integer, currency integer, price integer,
    unlock_level integer, sort integer);
insert into tb_man_clothing values
    (101, 1, 1, '1', 'b_hair_101', 'icon_b_hair_101', 'b_hair_101', 'short cut', 1, 5, 0, 0, 1, 10),
    (102, 1, 1, '1', 'b_hair_102', 'icon_b_hair_102', 'b_hair_101', 'spiky', 1, 2, 2, 200, 1, 10),
    (201, 2, 5, '2|3', 'b_top_201_a|b_top_201_b', 'icon_b_top_201', 'b_top_201', 'green shirt', 2, 5, 0, 0, 1, 10),
    (202, 2, 5, '2|3', 'b_top_202_a|b_top_202_b', 'icon_b_top_202', 'b_top_201', 'grey hoodie', 2, 3, 1, 10, 1, 10),
    (301, 3, 6, '4|6|7|9', 'b_pants_301_u|b_pants_301_t|b_pants_301_l|b_pants_301_r', 'icon_b_pants_301',
        'b_pants_301', 'grey trousers', 1, 5, 0, 0, 1, 10),
    (401, 4, 15, '11|12', 'b_suit_401_a|b_suit_401_b', 'icon_b_suit_401', 'b_suit_401', 'navy suit', 1, 40, 2, 1200,
        4, 30),
    (501, 5, 8, '13', 'b_shoes_501', 'icon_b_shoes_501', 'b_hair_101', 'loafers', 1, 2, 2, 100, 1, 10),
    (502, 5, 8, '13', 'b_shoes_502', 'icon_b_shoes_502', 'b_hair_101', 'boots', 2, 4, 2, 300, 2, 10),
    (601, 6, 9, '14', 'b_acc_601', 'icon_b_acc_601', 'b_hair_101', 'cap', 0, 0, 0, 0, 1, 10),
    (602, 6, 9, '14', 'b_acc_602', 'icon_b_acc_602', 'b_hair_101', 'gift scarf', 3, 0, 0, 0, 1, 10);
create table tb_lady_clothing(id integer, model_type integer, part integer, bones text, skins text, icon text,
    sheet text, note text, value_kind integer, value integer, currency integer, price integer,
    unlock_level integer, sort integer);
insert into tb_lady_clothing values
    (1001, 1, 1, '1', 'g_hair_1001', 'icon_g_hair_1001', 'g_hair_1001', 'brown bob', 1, 5, 0, 0, 1, 10),
    (1002, 1, 1, '1', 'g_hair_1002', 'icon_g_hair_1002', 'g_hair_1001', 'red curls', 2, 3, 2, 300, 1, 10),
    (1003, 1, 1, '1', 'g_hair_1003', 'icon_g_hair_1003', 'g_hair_1001', 'silver braid', 1, 4, 1, 15, 1, 10),
    (1004, 1, 1, '1', 'g_hair_1004', 'icon_g_hair_1004', 'g_hair_1001', 'pink bun', 1, 2, 1, 10, 1, 10),
    (2001, 2, 5, '2|3', 'g_top_2001_a|g_top_2001_b', 'icon_g_top_2001', 'g_top_2001', 'pink blouse', 2, 5, 0, 0, 1,
        10),
    (2002, 2, 5, '2|3', 'g_top_2002_a|g_top_2002_b', 'icon_g_top_2002', 'g_top_2001', 'white tee', 0, 0, 0, 0, 1, 20),
    (2003, 2, 5, '2|3', 'g_top_2003_a|g_top_2003_b', 'icon_g_top_2003', 'g_top_2001', 'striped knit', 2, 4, 2, 200,
        1, 10),
    (2004, 2, 5, '2|3', 'g_top_2004_a|g_top_2004_b', 'icon_g_top_2004', 'g_top_2001', 'silk shirt', 1, 6, 1, 25, 2,
        10),
    (39, 2, 5, '2|3', 'g_top_2004_a|g_top_2004_b', 'icon_g_top_2004', 'g_top_2001', 'satin shirt', 1, 6, 1, 25, 2,
        10),
    (2005, 2, 5, '2|3', 'g_top_2005_a|g_top_2005_b', 'icon_g_top_2005', 'g_top_2001', 'denim jacket', 2, 8, 2, 450,
        2, 40),
    (2006, 2, 5, '2|3', 'g_top_2006_a|g_top_2006_b', 'icon_g_top_2006', 'g_top_2001', 'sequin top', 1, 10, 1, 60, 3,
        10),
    (2007, 2, 5, '2|3', 'g_top_2007_a|g_top_2007_b', 'icon_g_top_2007', 'g_top_2001', 'cosy hoodie', 2, 2, 2, 150,
        1, 10),
    (3001, 3, 6, '4|5|6|7|9', 'g_pants_3001_u|g_pants_3001_d|g_pants_3001_t|g_pants_3001_l|g_pants_3001_r',
        'icon_g_pants_3001', 'g_pants_3001', 'blue jeans', 1, 5, 0, 0, 1, 10),
    (3002, 3, 6, '4|5|6|7|9', 'g_pants_3002_u|g_pants_3002_d|g_pants_3002_t|g_pants_3002_l|g_pants_3002_r',
        'icon_g_pants_3002', 'g_pants_3001', 'black skirt', 2, 3, 2, 250, 2, 10),
    (4001, 4, 15, '11|12', 'g_suit_4001_a|g_suit_4001_b', 'icon_g_suit_4001', 'g_suit_4001', 'black dress', 1, 30, 1,
        20, 2, 30),
    (4002, 4, 15, '11|12', 'g_suit_4002_a|g_suit_4002_b', 'icon_g_suit_4002', 'g_suit_4001', 'evening gown', 2, 12,
        2, 800, 2, 30),
    (5001, 5, 8, '13', 'g_shoes_5001', 'icon_g_shoes_5001', 'g_shoes_5001', 'gift only', 3, 0, 0, 0, 1, 10),
    (5002, 5, 8, '13', 'g_shoes_5002', 'icon_g_shoes_5002', 'g_shoes_5001', 'sneakers', 0, 0, 0, 0, 1, 10),
    (6001, 6, 9, '14', 'g_acc_6001', 'icon_g_acc_6001', 'g_hair_1001', 'sun hat', 0, 0, 0, 0, 1, 10),
    (6002, 6, 9, '14', 'g_acc_6002', 'icon_g_acc_6002', 'g_hair_1001', 'pearl necklace', 1, 5, 1, 30, 3, 10);

create table tb_lady_npc_clothing(id integer, model_type integer, part integer, bones text, skins text, sheet text);
-- The default outfits of figures without one (a story character, a temporary person, the offer pack's
-- model), worn on the lady's body in the lady's skins: each id a hair, top, bottom or shoes in turn.
insert into tb_lady_npc_clothing values
    (9001, 1, 1, '1', 'g_hair_1001', 'g_hair_1001'),
    (2016, 1, 1, '1', 'g_hair_1001', 'g_hair_1001'),
    (2017, 2, 5, '2|3', 'g_top_2002_a|g_top_2002_b', 'g_top_2001'),
    (2018, 3, 6, '4|5|6|7|9', 'g_pants_3001_u|g_pants_3001_d|g_pants_3001_t|g_pants_3001_l|g_pants_3001_r', 'g_pants_3001'),
    (2019, 5, 8, '13', 'g_shoes_5002', 'g_shoes_5001'),
    (2020, 1, 1, '1', 'g_hair_1001', 'g_hair_1001'),
    (2021, 2, 5, '2|3', 'g_top_2002_a|g_top_2002_b', 'g_top_2001'),
    (2022, 3, 6, '4|5|6|7|9', 'g_pants_3001_u|g_pants_3001_d|g_pants_3001_t|g_pants_3001_l|g_pants_3001_r', 'g_pants_3001'),
    (2023, 5, 8, '13', 'g_shoes_5002', 'g_shoes_5001'),
    (2191, 1, 1, '1', 'g_hair_1001', 'g_hair_1001'),
    (2048, 1, 1, '1', 'g_hair_1002', 'g_hair_1001'),
    (2049, 2, 5, '2|3', 'g_top_2003_a|g_top_2003_b', 'g_top_2001'),
    (2050, 3, 6, '4|5|6|7|9', 'g_pants_3002_u|g_pants_3002_d|g_pants_3002_t|g_pants_3002_l|g_pants_3002_r', 'g_pants_3001'),
    (2051, 5, 8, '13', 'g_shoes_5002', 'g_shoes_5001'),
    (2052, 1, 1, '1', 'g_hair_1002', 'g_hair_1001'),
    (2053, 2, 5, '2|3', 'g_top_2003_a|g_top_2003_b', 'g_top_2001'),
    (2054, 3, 6, '4|5|6|7|9', 'g_pants_3002_u|g_pants_3002_d|g_pants_3002_t|g_pants_3002_l|g_pants_3002_r', 'g_pants_3001'),
    (2055, 5, 8, '13', 'g_shoes_5002', 'g_shoes_5001'),
    (2196, 1, 1, '1', 'g_hair_1002', 'g_hair_1001'),
    (524, 1, 1, '1', 'g_hair_1003', 'g_hair_1001'),
    (403, 2, 5, '2|3', 'g_top_2004_a|g_top_2004_b', 'g_top_2001'),
    (404, 3, 6, '4|5|6|7|9', 'g_pants_3001_u|g_pants_3001_d|g_pants_3001_t|g_pants_3001_l|g_pants_3001_r', 'g_pants_3001'),
    (405, 5, 8, '13', 'g_shoes_5002', 'g_shoes_5001'),
    (406, 1, 1, '1', 'g_hair_1003', 'g_hair_1001'),
    (615, 2, 5, '2|3', 'g_top_2004_a|g_top_2004_b', 'g_top_2001'),
    (706, 3, 6, '4|5|6|7|9', 'g_pants_3001_u|g_pants_3001_d|g_pants_3001_t|g_pants_3001_l|g_pants_3001_r', 'g_pants_3001');
create table tb_man_npc_clothing(id integer, model_type integer, part integer, bones text, skins text, sheet text);
insert into tb_man_npc_clothing values (9101, 1, 1, '1', 'b_hair_101', 'b_hair_101');
