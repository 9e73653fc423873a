-- Sample clothes catalogue (invented). Read by column position; column names are for people.
-- Body parts: 1 hair, 5 top, 6 bottom, 8 shoes, 15 suit (covers 5 and 6).

create table tb_man_modelType(id integer, name text);
insert into tb_man_modelType values (1, 'Hair'), (2, 'Tops'), (3, 'Bottoms'), (4, 'Suits');
create table tb_lady_modelType(id integer, name text);
insert into tb_lady_modelType values (1, 'Hair'), (2, 'Tops'), (3, 'Bottoms'), (4, 'Suits'), (5, 'Shoes');

create table tb_man_skeleton(id integer, name text);
insert into tb_man_skeleton values
    (1, 'b_hair_b1'), (2, 'clothes_b1'), (3, 'clothes_b2'), (4, 'pants_b1_u'), (5, 'pants_b1_d'),
    (6, 'pants_b1_t'), (7, 'pants_l_b1'), (8, 'pants_l_b2'), (9, 'pants_r_b1'), (10, 'pants_r_b2'),
    (11, 'b_suit_b1'), (12, 'b_suit_b2_u'), (13, 'b_shoes_b1');
create table tb_lady_skeleton(id integer, name text);
insert into tb_lady_skeleton values
    (1, 'hair_b1'), (2, 'clothes_b1'), (3, 'clothes_b2'), (4, 'pants_b1_u'), (5, 'pants_b1_d'),
    (6, 'pants_b1_t'), (7, 'pants_l_b1'), (8, 'pants_l_b2'), (9, 'pants_r_b1'), (10, 'pants_r_b2'),
    (11, 'suit_b1'), (12, 'suit_b2_u'), (13, 'shoes_b1');

create table tb_man_partType(id integer, bones text);
insert into tb_man_partType values (1, '1'), (5, '2|3'), (6, '4|5|6|7|8|9|10'), (8, '13'), (15, '11|12');
create table tb_lady_partType(id integer, bones text);
insert into tb_lady_partType values (1, '1'), (5, '2|3'), (6, '4|5|6|7|8|9|10'), (8, '13'), (15, '11|12');

create table tb_man_clothing(id integer, model_type integer, part integer, bones text, skins text, icon text,
    sheet text, note text, value_kind integer, value integer, currency integer, price integer,
    unlock_level integer, sort integer);
insert into tb_man_clothing values
    (101, 1, 1, '1', 'b_hair_101', 'icon_b_hair_101', 'b_hair_101', 'short cut', 1, 5, 0, 0, 1, 10),
    (201, 2, 5, '2|3', 'b_top_201_a|b_top_201_b', 'icon_b_top_201', 'b_top_201', 'green shirt', 2, 5, 0, 0, 1, 10),
    (301, 3, 6, '4|6|7|9', 'b_pants_301_u|b_pants_301_t|b_pants_301_l|b_pants_301_r', 'icon_b_pants_301',
        'b_pants_301', 'grey trousers', 1, 5, 0, 0, 1, 10),
    (401, 4, 15, '11|12', 'b_suit_401_a|b_suit_401_b', 'icon_b_suit_401', 'b_suit_401', 'navy suit', 1, 40, 2, 1200,
        4, 30);
create table tb_lady_clothing(id integer, model_type integer, part integer, bones text, skins text, icon text,
    sheet text, note text, value_kind integer, value integer, currency integer, price integer,
    unlock_level integer, sort integer);
insert into tb_lady_clothing values
    (1001, 1, 1, '1', 'g_hair_1001', 'icon_g_hair_1001', 'g_hair_1001', 'brown bob', 1, 5, 0, 0, 1, 10),
    (2001, 2, 5, '2|3', 'g_top_2001_a|g_top_2001_b', 'icon_g_top_2001', 'g_top_2001', 'pink blouse', 2, 5, 0, 0, 1,
        10),
    (3001, 3, 6, '4|5|6|7|9', 'g_pants_3001_u|g_pants_3001_d|g_pants_3001_t|g_pants_3001_l|g_pants_3001_r',
        'icon_g_pants_3001', 'g_pants_3001', 'blue jeans', 1, 5, 0, 0, 1, 10),
    (4001, 4, 15, '11|12', 'g_suit_4001_a|g_suit_4001_b', 'icon_g_suit_4001', 'g_suit_4001', 'black dress', 1, 30, 1,
        20, 2, 30),
    (5001, 5, 8, '13', 'g_shoes_5001', 'icon_g_shoes_5001', 'g_shoes_5001', 'gift only', 3, 0, 0, 0, 1, 10);

create table tb_lady_npc_clothing(id integer, model_type integer, part integer, bones text, skins text, sheet text);
insert into tb_lady_npc_clothing values (9001, 1, 1, '1', 'g_hair_1001', 'g_hair_1001');
create table tb_man_npc_clothing(id integer, model_type integer, part integer, bones text, skins text, sheet text);
insert into tb_man_npc_clothing values (9101, 1, 1, '1', 'b_hair_101', 'b_hair_101');
