-- A tiny database that shows the content pipeline works.
CREATE TABLE greeting (id INTEGER PRIMARY KEY, text TEXT NOT NULL);
INSERT INTO greeting VALUES (1, 'hello');
