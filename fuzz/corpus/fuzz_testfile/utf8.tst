[General]
TestName=Ћирилица ж
QuestionCount=1
[Q1]
Question=✓ €
A1=ж
CA=1
Type=0
