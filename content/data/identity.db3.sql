-- Profile options: horoscopes, countries, provinces (parent: country) and cities (parent: province).
CREATE TABLE horoscope (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO horoscope VALUES (1, 'Aries');
INSERT INTO horoscope VALUES (2, 'Taurus');
INSERT INTO horoscope VALUES (3, 'Gemini');
INSERT INTO horoscope VALUES (4, 'Cancer');
INSERT INTO horoscope VALUES (5, 'Leo');
INSERT INTO horoscope VALUES (6, 'Virgo');
INSERT INTO horoscope VALUES (7, 'Libra');
INSERT INTO horoscope VALUES (8, 'Scorpio');
INSERT INTO horoscope VALUES (9, 'Sagittarius');
INSERT INTO horoscope VALUES (10, 'Capricorn');
INSERT INTO horoscope VALUES (11, 'Aquarius');
INSERT INTO horoscope VALUES (12, 'Pisces');

CREATE TABLE country (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO country VALUES (1, 'China');
INSERT INTO country VALUES (2, 'Elsewhere');

CREATE TABLE province (id INTEGER PRIMARY KEY, name TEXT, country_id INTEGER);
INSERT INTO province VALUES (11, 'Beijing', 1);
INSERT INTO province VALUES (31, 'Shanghai', 1);
INSERT INTO province VALUES (44, 'Guangdong', 1);
INSERT INTO province VALUES (90, 'Overseas', 2);

CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT, province_id INTEGER);
INSERT INTO city VALUES (1101, 'Dongcheng', 11);
INSERT INTO city VALUES (1102, 'Xicheng', 11);
INSERT INTO city VALUES (3101, 'Huangpu', 31);
INSERT INTO city VALUES (4401, 'Guangzhou', 44);
INSERT INTO city VALUES (4403, 'Shenzhen', 44);
INSERT INTO city VALUES (9001, 'Abroad', 90);
