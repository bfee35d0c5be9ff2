-- The least a venue database holds for a box-office terminal: the tables the
-- terminal's route reads, writes or references, with only the columns it
-- names, their keys and the sale sequence. The collecting application's real
-- database has far more; the terminal relies on nothing beyond this. The tests'
-- venue fixture and scripts/demo both build their database from this file, so
-- that any reliance on another column fails there first.
--
-- One statement per line group, each ended by a semicolon at the end of a line.

-- Referenced by the terminal's own additions (the header logo column, and the
-- keys its cash and reprint tables point at).
CREATE TABLE ORGANIZADOR (ORG_ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE EVENTO (EVE_ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE PONTO_VENDA (POV_ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE FICHA (FIC_ID INTEGER NOT NULL PRIMARY KEY);
CREATE TABLE EQUIPAMENTO (EQP_ID INTEGER NOT NULL PRIMARY KEY);

-- Ticket types: read with the sales, never written by the terminal.
CREATE TABLE INGRESSO (
  ING_ID         INTEGER NOT NULL PRIMARY KEY,
  ING_DESCRICAO  VARCHAR(100),
  ING_TIPO       VARCHAR(50),
  ING_PASSAPORTE SMALLINT,
  ING_VIAS       INTEGER);

-- Sales: every column the terminal writes is written on every insert, so none
-- of them may be left empty; the check-in moment belongs to the entrance.
CREATE TABLE VENDA (
  VEN_ID           INTEGER NOT NULL PRIMARY KEY,
  VEN_POV_ID       INTEGER NOT NULL,
  VEN_ING_ID       INTEGER NOT NULL,
  VEN_EVE_ID       INTEGER NOT NULL,
  VEN_EAN          VARCHAR(128) NOT NULL,
  VEN_VALOR        NUMERIC(18,2) NOT NULL,
  VEN_TIPO         VARCHAR(10) NOT NULL,
  VEN_DTHR         TIMESTAMP NOT NULL,
  VEN_ONLINE       SMALLINT NOT NULL,
  VEN_ORIGEM       VARCHAR(20) NOT NULL,
  VEN_CHECKIN      SMALLINT NOT NULL,
  VEN_QTDE_LIDA    INTEGER NOT NULL,
  VEN_CHECKIN_DTHR TIMESTAMP,
  CONSTRAINT FK_VEN_POV FOREIGN KEY (VEN_POV_ID) REFERENCES PONTO_VENDA (POV_ID),
  CONSTRAINT FK_VEN_ING FOREIGN KEY (VEN_ING_ID) REFERENCES INGRESSO (ING_ID),
  CONSTRAINT FK_VEN_EVE FOREIGN KEY (VEN_EVE_ID) REFERENCES EVENTO (EVE_ID));
CREATE SEQUENCE SEQ_VEN_ID;
