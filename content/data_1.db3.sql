-- The main content database, version 1: a small invented sample of every table the stores read.
-- The game keeps it in the writable path as data_<version>.db3.
BEGIN;

CREATE TABLE user (id INTEGER, name TEXT, sex INTEGER, money INTEGER, stamina INTEGER, kvalue INTEGER,
    level INTEGER, exp INTEGER, star INTEGER, heart INTEGER, max_exp INTEGER, cur_scene_id INTEGER,
    cur_main_task_id INTEGER, cur_child_task_id INTEGER, clothes TEXT, stamina_time INTEGER, des TEXT);
INSERT INTO user VALUES (0, 'Mira', 1, 5400, 9, 88, 7, 33, 12, 4, 180, 21, 6, 3, '0,120,2,80,17,5,122,60',
    1700000000, 'EN1_2;TT5:1;');

CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, unlock_lv INTEGER,
    scenery_type INTEGER, scenery_id INTEGER, scenery_music TEXT, record TEXT, data TEXT);
INSERT INTO location VALUES (130, 'Maple Square', 0, 1, 1, 17, 'street_day', '', 'k');
INSERT INTO location VALUES (10, 'Maple Street', 0, 1, 1, 13, 'street_day,street_rain', '2_5', 'a');
INSERT INTO location VALUES (13, 'Harbour Cafe', 300, 3, 2, 14, 'cafe', '', 'b');
INSERT INTO location VALUES (211, 'Small Flat', 1500, 5, 21, 40, ' ', '1', 'c');
INSERT INTO location VALUES (40, 'Sample Flat', 0, 1, 21, 40, ' ', '', 'j');
INSERT INTO location VALUES (133, 'Night Owl Bar', 500, 4, 3, 15, 'bar', '', 'd');
INSERT INTO location VALUES (134, 'Studio Nine', 800, 6, 9, 16, 'studio', '', 'e');
INSERT INTO location VALUES (170, 'Sample Square', 0, 1, 2, 17, 'street_day', '', 'f');
INSERT INTO location VALUES (171, 'Sample Office', 200, 2, 4, 17, 'studio', '', 'g');
INSERT INTO location VALUES (172, 'Sample Lounge', 400, 3, 7, 17, 'bar', '', 'h');
INSERT INTO location VALUES (173, 'Sample Pub', 400, 3, 3, 17, 'bar', '', 'i');
INSERT INTO location VALUES (300, 'Sample Party Hall', 0, 1, 5, 17, 'bar', '', 'm');
-- Maple Street's homes: the first home (12, the landlord's first talk; he asks for the rent on the street once it
-- is due) and a house for sale (its data: the achievement it grows, the house owner's first talk, his later talk).
INSERT INTO location VALUES (12, 'Elm Flat', 0, 1, 6, 12, ' ', '', '1,0,0');
INSERT INTO location VALUES (14, 'Elm House', 0, 1, 6, 12, ' ', '', '1,10031,10032');
-- The districts the street's station lists: Riverside, the first one a new player reaches, has a street of its
-- own with the magazine office; the others are not open to a new player.
INSERT INTO location VALUES (20, 'Riverside', 0, 1, 1, 20, 'street_day', '', 'm');
INSERT INTO location VALUES (21, 'Magazine Office', 0, 1, 2, 17, 'studio', '', 'q');
INSERT INTO location VALUES (30, 'Hillside', 300, 5, 1, 17, 'street_day', '', 'n');
INSERT INTO location VALUES (60, 'Old Town', 300, 5, 1, 17, 'street_day', '', 'o');
INSERT INTO location VALUES (90, 'Bay Side', 300, 5, 1, 17, 'street_day', '', 'p');
-- The players' apartments the world's friends own (house ids 31 and 32).
INSERT INTO location VALUES (31, 'Kit''s Flat', 0, 1, 6, 12, ' ', '', '1,0,0');
INSERT INTO location VALUES (32, 'Lu''s Flat', 0, 1, 6, 12, ' ', '', '1,0,0');

CREATE TABLE relation_person (id INTEGER PRIMARY KEY, name TEXT, sex INTEGER, profession TEXT,
    refusal_talk TEXT, clothse TEXT, relation_type INTEGER);
INSERT INTO relation_person VALUES (1001, 'Tobias', 0, 'baker', 'Not today.', '0,3,5', 1);
INSERT INTO relation_person VALUES (1002, 'Wren', 1, 'florist', 'Maybe later!', '1,4,6', 2);
INSERT INTO relation_person VALUES (1003, 'Ada', 1, 'pilot', 'I''m busy.', '1,7,9', 0);

CREATE TABLE feed (id INTEGER PRIMARY KEY, haveFeed INTEGER);
INSERT INTO feed VALUES (1, 0);
INSERT INTO feed VALUES (2, 1);

CREATE TABLE feed_base (feed_id INTEGER PRIMARY KEY, time INTEGER, fans_num INTEGER, place_type INTEGER,
    place_id INTEGER, content TEXT);
INSERT INTO feed_base VALUES (1, 3600, 20, 1, 10, 'Sunny walk on ~S.');
INSERT INTO feed_base VALUES (2, 7200, 35, 2, 13, 'Best coffee in town.');
-- The post of a player's first car, at once, from the Sample Flat.
INSERT INTO feed_base VALUES (9999, 0, 30, 1, 40, 'Just got my first car!');
CREATE TABLE feed_base_male (feed_id INTEGER PRIMARY KEY, time INTEGER, fans_num INTEGER, place_type INTEGER,
    place_id INTEGER, content TEXT);
INSERT INTO feed_base_male VALUES (1, 3600, 18, 1, 10, 'Jogging past ~S.');
INSERT INTO feed_base_male VALUES (9999, 0, 30, 1, 40, 'Just got my first car, mates!');

CREATE TABLE branch_feed (type INTEGER, feedId INTEGER, content TEXT);
INSERT INTO branch_feed VALUES (0, 10, 'Shooting an ad for ~A at the ~S until ~T.');
INSERT INTO branch_feed VALUES (1, 11, 'Finished a shift at the bakery.');
INSERT INTO branch_feed VALUES (2, 12, 'Dinner with ~N.');
INSERT INTO branch_feed VALUES (3, 13, 'A night out with ~N.');

CREATE TABLE ad_name (adID INTEGER PRIMARY KEY, adName TEXT);
INSERT INTO ad_name VALUES (1, 'Fizz Cola');
INSERT INTO ad_name VALUES (2, 'Cloud Shoes');

CREATE TABLE achievements (id INTEGER PRIMARY KEY, name TEXT, rule TEXT, level INTEGER, progress INTEGER);
INSERT INTO achievements VALUES (1, 'Early Bird', 'a*10', 2, 15);
INSERT INTO achievements VALUES (2, 'Socialite', 'a*5+b', 1, 3);

CREATE TABLE furniture (id INTEGER PRIMARY KEY, loc_id INTEGER, pos_id INTEGER, index_id INTEGER,
    price_type INTEGER, price INTEGER, star_type INTEGER, star_num INTEGER, show_type INTEGER, title TEXT,
    theme_ids TEXT);
INSERT INTO furniture VALUES (3, 211, 1, 0, 1, 200, 1, 2, 0, 'Oak Table', '1,2');
INSERT INTO furniture VALUES (1, 211, 2, 0, 1, 120, 1, 1, 0, 'Lamp', '1');
INSERT INTO furniture VALUES (2, 211, 3, 1, 2, 15, 2, 3, 1, 'Velvet Sofa', '2');
-- The new account's bed, owned and shown from the start: a single item in slot 9 of the Sample Flat, a
-- furnished location (its id equals its scenery id).
INSERT INTO furniture VALUES (301, 40, 9, 0, 1, 250, 1, 1, 1, 'Cosy Bed', '');
-- A car for the Sample Flat's car place (cars stand on slots from 1000 on; title 5 is the car category).
INSERT INTO furniture VALUES (1001, 40, 1000, 0, 1, 600, 1, 2, 1, '5', '');

CREATE TABLE medal (id INTEGER PRIMARY KEY, medal_type INTEGER, medal_id INTEGER, lv INTEGER, name TEXT,
    content TEXT);
INSERT INTO medal VALUES (2, 1, 10, 2, 'Chatter II', 'Talk to 20 people.');
INSERT INTO medal VALUES (1, 1, 10, 1, 'Chatter I', 'Talk to 5 people.');
INSERT INTO medal VALUES (3, 2, 1, 1, 'Home Maker', 'Buy a piece of furniture.');
INSERT INTO medal VALUES (4, 3, 5, 1, 'Good Listener', 'Hear a story out.');
INSERT INTO medal VALUES (5, 4, 1, 1, 'Friendly I', 'Make a friend.');
INSERT INTO medal VALUES (6, 4, 5, 2, 'Friendly II', 'Make five friends.');
INSERT INTO medal VALUES (7, 5, 4, 1, 'Achiever', 'Reach an achievement.');
INSERT INTO medal VALUES (8, 9, 1, 1, 'Founder', 'Played in the first week.');

CREATE TABLE top_stars (id INTEGER, name TEXT, fans INTEGER, pre_rank INTEGER, sex INTEGER, clouthes TEXT,
    relation_id TEXT);
INSERT INTO top_stars VALUES (1, 'Juno', 9000, 1, 1, '1,2,3', '0');
INSERT INTO top_stars VALUES (2, 'Kai', 12000, 2, 0, '0,4,5', '0');

CREATE TABLE talk (id INTEGER PRIMARY KEY, data TEXT);
INSERT INTO talk VALUES (1, 'Hello there!');
INSERT INTO talk VALUES (2, '{"Welcome to Maple Street! Ben has been looking for you.":{"#91004@I will find him#":null}}');
INSERT INTO talk VALUES (3, '{"There you are! The Harbour Cafe is just down the street.":{"#91004@See you there#":null}}');
INSERT INTO talk VALUES (4, '{"Good morning! Ben is waiting for you further down the street.":{"#91004@I will go#":null}}');
INSERT INTO talk VALUES (5, '{"Nice to see you again. That is all for today!":{"#91004@See you tomorrow#":null}}');
INSERT INTO talk VALUES (6, '{"Hello? It is Ada. Shall we be friends?":{"#93005@Gladly#Then come and find me on Maple Street!":{"#91003@I am coming#":null}}}');
INSERT INTO talk VALUES (7, '{"Hello? It is Ada. I have a photo shoot for you at the magazine office in Riverside.":{"#10001@Tell me more#Be there within the hour!":{"#10002@On my way#":null}}}');
INSERT INTO talk VALUES (8, '{"Welcome to the magazine office! Our photographer is just over there.":{"#80004@Thank you#":null}}');
INSERT INTO talk VALUES (9, '{"So you are the new face Ada told me about. Ready for your first shoot?":{"#91004@Ready!#":null}}');
-- Ann's talks at the Harbour Cafe, where a new player's day begins: the first task's start, then the second's.
INSERT INTO talk VALUES (11, '{"Welcome to the Harbour Cafe! I am Ann. Could you help me wipe the tables?":{"#91004@Of course#":null}}');
INSERT INTO talk VALUES (12, '{"Thank you! The clothes on the shelves need folding too, at both ends of the room.":{"#91004@I am on it#":null}}');
INSERT INTO talk VALUES (89, '{"This flat can be yours for ~G coins.":{"#1@Buy it~c~G#Welcome home!":{"#1@Thanks!#":null},"#1@Not yet#":null}}');
INSERT INTO talk VALUES (10013, '{"Welcome to Elm Flat, I am your landlord. The rent is 150 coins.":{"#11013@I will pay tomorrow#":null,"#11012@I will pay in a week#":null}}');
INSERT INTO talk VALUES (10014, '{"Good day! Your rent of 150 coins is due.":{"#11012@Pay the rent~c150#":null,"#11014@Not now#":null}}');
INSERT INTO talk VALUES (10031, '{"This house is for sale: 800 coins.":{"#11011@Buy it~c800#Welcome home!":{"#1@Thanks!#":null},"#1@Not yet#":null}}');
INSERT INTO talk VALUES (10032, '{"Changed your mind? The house is still 800 coins.":{"#11011@Buy it~c800#Welcome home!":{"#1@Thanks!#":null},"#1@Not yet#":null}}');
INSERT INTO talk VALUES (10002, '{"Welcome to the office! Looking for a shift?":{"#510@One hour#":null,"#520@Four hours#":null,"#530@Eight hours#":null,"#540@Twelve hours#":null,"#1@Not now#":null}}');
INSERT INTO talk VALUES (10021, '{"Off to work at ~P?":{"#1@Yes#":null}}');
INSERT INTO talk VALUES (50003, '{"Your task is still running.":{"#1@Okay#":null}}');
INSERT INTO talk VALUES (50004, '{"Finish it now for ~G diamonds?":{"#1@Finish~g~G#":null,"#1@I will wait#":null}}');
INSERT INTO talk VALUES (90002, 'Welcome to my home!');
CREATE TABLE talk_male (id INTEGER PRIMARY KEY, data TEXT);
INSERT INTO talk_male VALUES (1, 'Hey, mate!');
INSERT INTO talk_male VALUES (2, '{"Welcome to Maple Street, mate! Ben has been looking for you.":{"#91004@I will find him#":null}}');
INSERT INTO talk_male VALUES (3, '{"There you are, mate! The Harbour Cafe is just down the street.":{"#91004@See you there#":null}}');
INSERT INTO talk_male VALUES (4, '{"Morning, mate! Ben is waiting for you further down the street.":{"#91004@I will go#":null}}');
INSERT INTO talk_male VALUES (5, '{"Good to see you again, mate. That is all for today!":{"#91004@See you tomorrow#":null}}');
INSERT INTO talk_male VALUES (6, '{"Hello, mate? It is Ada. Shall we be friends?":{"#93005@Gladly#Then come and find me on Maple Street!":{"#91003@I am coming#":null}}}');
INSERT INTO talk_male VALUES (7, '{"Hello, mate? It is Ada. I have a photo shoot for you at the magazine office in Riverside.":{"#10001@Tell me more#Be there within the hour!":{"#10002@On my way#":null}}}');
INSERT INTO talk_male VALUES (8, '{"Welcome to the magazine office, sir! Our photographer is just over there.":{"#80004@Thank you#":null}}');
INSERT INTO talk_male VALUES (9, '{"So you are the new face Ada told me about. Ready for your first shoot?":{"#91004@Ready!#":null}}');
INSERT INTO talk_male VALUES (11, '{"Welcome to the Harbour Cafe, mate! I am Ann. Could you help me wipe the tables?":{"#91004@Of course#":null}}');
INSERT INTO talk_male VALUES (12, '{"Cheers, mate! The clothes on the shelves need folding too, at both ends of the room.":{"#91004@I am on it#":null}}');
INSERT INTO talk_male VALUES (89, '{"This flat can be yours for ~G coins, mate.":{"#1@Buy it~c~G#Welcome home!":{"#1@Cheers!#":null},"#1@Not yet#":null}}');
INSERT INTO talk_male VALUES (10013, '{"Welcome to Elm Flat, mate, I am your landlord. The rent is 150 coins.":{"#11013@I will pay tomorrow#":null,"#11012@I will pay in a week#":null}}');
INSERT INTO talk_male VALUES (10014, '{"Good day, mate! Your rent of 150 coins is due.":{"#11012@Pay the rent~c150#":null,"#11014@Not now#":null}}');
INSERT INTO talk_male VALUES (10031, '{"This house is for sale, mate: 800 coins.":{"#11011@Buy it~c800#Welcome home!":{"#1@Cheers!#":null},"#1@Not yet#":null}}');
INSERT INTO talk_male VALUES (10032, '{"Changed your mind, mate? The house is still 800 coins.":{"#11011@Buy it~c800#Welcome home!":{"#1@Cheers!#":null},"#1@Not yet#":null}}');
INSERT INTO talk_male VALUES (10002, '{"Welcome to the office, mate! Looking for a shift?":{"#510@One hour#":null,"#520@Four hours#":null,"#530@Eight hours#":null,"#540@Twelve hours#":null,"#1@Not now#":null}}');
INSERT INTO talk_male VALUES (10021, '{"Off to work at ~P, mate?":{"#1@Yes#":null}}');
INSERT INTO talk_male VALUES (50003, '{"Your task is still running, mate.":{"#1@Okay#":null}}');
INSERT INTO talk_male VALUES (50004, '{"Finish it now for ~G diamonds, mate?":{"#1@Finish~g~G#":null,"#1@I will wait#":null}}');
INSERT INTO talk_male VALUES (90002, 'Welcome to my place, mate!');

-- Passer-by lines by type: within a type the talk ids run from 1.
CREATE TABLE passerby_talk (talk_type INTEGER, talk_id INTEGER, talk_content TEXT);
INSERT INTO passerby_talk VALUES (1, 1, 'Nice weather today.');
INSERT INTO passerby_talk VALUES (1, 2, 'I work as a ~S, you know.');
INSERT INTO passerby_talk VALUES (2, 1, 'Ha, you are funny.');
INSERT INTO passerby_talk VALUES (2, 2, 'Tell me more about you.');
INSERT INTO passerby_talk VALUES (3, 1, 'Lovely day for a walk.');
INSERT INTO passerby_talk VALUES (4, 1, 'Hey, have we met before?');
INSERT INTO passerby_talk VALUES (4, 2, 'Nice outfit!');
INSERT INTO passerby_talk VALUES (5, 1, 'Thanks, that is kind.');
INSERT INTO passerby_talk VALUES (6, 1, 'Oh, stop it.');
INSERT INTO passerby_talk VALUES (6, 2, 'You think so?');
INSERT INTO passerby_talk VALUES (7, 1, 'You look wonderful tonight!');
INSERT INTO passerby_talk VALUES (7, 2, 'I have been looking forward to this.');
INSERT INTO passerby_talk VALUES (8, 1, 'Is that what you are wearing?');
INSERT INTO passerby_talk VALUES (8, 2, 'Hmm, you could have dressed up.');
INSERT INTO passerby_talk VALUES (9, 1, 'We need to talk about us.');
INSERT INTO passerby_talk VALUES (10, 1, 'Then let us try again.');
INSERT INTO passerby_talk VALUES (11, 1, 'Good to see you again!');
INSERT INTO passerby_talk VALUES (11, 2, 'There you are!');
INSERT INTO passerby_talk VALUES (12, 1, 'Hey, friend!');
INSERT INTO passerby_talk VALUES (12, 2, 'What a surprise to see you here.');

CREATE TABLE pointer (scenery_id INTEGER, pointer_id INTEGER, pointer_type INTEGER, pos_x INTEGER, pos_y INTEGER,
    content TEXT, spending INTEGER DEFAULT 1, achieve_id INTEGER DEFAULT 0, chinese TEXT);
INSERT INTO pointer VALUES (13, 1, 2, 400, 220, 'Pick up the flyer', 1, 0, 'Pick up the flyer');
INSERT INTO pointer VALUES (17, 1, 2, 1320, 210, 'Tidy the bin', 1, 0, 'Tidy the bin');
INSERT INTO pointer VALUES (17, 2, 2, 1360, 210, 'Water the plant', 2, 0, 'Water the plant');
INSERT INTO pointer VALUES (17, 3, 1, 1340, 240, 'Read the notice', 1, 0, 'Read the notice');

COMMIT;
