; Created by Calvedit on 03-07-2024, 09:05:02
[General]
TestName=Proba èæžšð
QuestionCount=2
SuggestedTime=10
PassPercent=50
TestCode=PR-1
Author=Autor
Date=03-07-2024

[Q1]
Question=Koliko je 2+2?
A1=3
A2=4
Type=0
CA=2
Picture=\proba_files\slika.jpg

[Q2]
Question=Parni brojevi?
A1=2
A3=4
A4=5
Type=1
CA=1,3
Picture=

